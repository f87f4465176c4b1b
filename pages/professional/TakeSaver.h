#pragma once

#include "audio/mp3/ConvertToMp3.h"
#include "core/Prompts.h"

#include <QObject>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mervo {

// Converts a closed take into an MP3 file on a thread of its own, so the window keeps
// repainting and can show how far the conversion has got. Made, started and destroyed on the
// window thread; its signals arrive there.
//
// The conversion's messages (encoder failures) are held and shown through the page's prompts
// when it has finished, after Finished (the page has closed its please-wait window by then). Destroying the saver while a
// conversion runs abandons it (the unfinished file is removed) and joins the thread.
class TakeSaver final : public QObject {
  Q_OBJECT

 public:
  explicit TakeSaver(Prompts& prompts, QObject* parent = nullptr);
  ~TakeSaver() override;

  // Starts converting; false (and nothing started) while a conversion runs.
  bool Start(Mp3Conversion conversion, std::string destination);
  bool Running() const { return worker_.joinable(); }

 signals:
  // Whole per cent of the take converted, each value once, rising.
  void Progress(int percent);
  // The conversion has ended and its thread is joined; `saved` when the file is complete.
  void Finished(bool saved);

 private:
  // What the converting thread tells: messages are kept for the window thread.
  class HeldPrompts final : public Prompts {
   public:
    explicit HeldPrompts(Prompts& target) : target_(target) {}
    void ShowMessage(std::string_view text, PromptIcon icon) override;
    // A conversion asks no questions; any would be put on the window thread, waiting there.
    bool AskYesNo(std::string_view text) override;
    std::vector<std::string> OpenFiles(std::string_view filter, const std::string& folder,
                                       bool multiple) override;
    std::optional<std::string> SaveFile(std::string_view filter,
                                        const std::string& folder) override;
    std::optional<std::string> BrowseFolder(std::string_view title,
                                            const std::string& folder) override;
    std::optional<std::string> InputText(std::string_view title, std::string_view label,
                                         std::string_view initial) override;
    // Shows the held messages through the target, on the window thread.
    void ShowHeld();
    void SetWindowThreadObject(QObject* object) { windowObject_ = object; }

   private:
    template <typename Result, typename Ask>
    Result OnWindowThread(Ask ask);

    Prompts& target_;
    QObject* windowObject_ = nullptr;
    std::mutex mutex_;
    std::vector<std::pair<std::string, PromptIcon>> held_;
  };

  void Finish(bool saved);

  HeldPrompts prompts_;
  std::atomic<bool> abandon_{false};
  std::thread worker_;
};

}  // namespace mervo
