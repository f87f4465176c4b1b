#pragma once

#include "shell/web/WebBrowser.h"

#include <functional>
#include <optional>
#include <span>
#include <utility>

class QWidget;

namespace mervo {

class WorkingPage;
struct PageContext;

// The pages that can hold running work, in the order the main window asks about them.
enum class PageWork { kSimple, kAvatar, kProfessional, kVideo };

// What the main window keeps of each page it made.
struct MainPage {
  explicit MainPage(QWidget* window, WorkingPage* work = nullptr,
                    std::function<void()> firstShown = nullptr)
      : window(window), work(work), firstShown(std::move(firstShown)) {}

  QWidget* window;
  // The page's running work (a recording, a preview), when it can have any.
  WorkingPage* work;
  // Run the first time the page is shown (a web view opens its address then), then dropped.
  std::function<void()> firstShown;
};

// Makes one page as a child of `parent` from the shell's context.
using MainPageFactory = MainPage (*)(QWidget* parent, const PageContext& context,
                                     const WebBrowserFactory& browsers);

// One row of the main window's page table: the page's index, the command that shows it, the
// skin rectangle it sits in, the entry of the skin's help texts it shows (1-based), whose work
// it holds, and how it is made.
struct MainPageEntry {
  int index;
  int command;
  const char* rectKey;
  size_t helpText;
  std::optional<PageWork> work;
  MainPageFactory make;
};

// The table, in the order the pages are made.
std::span<const MainPageEntry> MainPages();

}  // namespace mervo
