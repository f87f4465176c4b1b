/*
 * Runs an MP3 conversion on a worker thread and reports back on the window thread. Start wraps the
 * conversion's progress callback so that it emits whole-percent Progress signals and checks the
 * abandon flag to stop early. When the worker is done, it posts Finish to this object's thread;
 * Finish joins the worker, emits Finished, and then shows the messages HeldPrompts collected.
 * HeldPrompts stands between the conversion and the page's prompts: it queues messages under a
 * mutex and runs any question on the window thread, blocking the worker until it is answered.
 */
#include "pages/professional/TakeSaver.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <utility>

namespace mervo {

void TakeSaver::HeldPrompts::ShowMessage(std::string_view text, PromptIcon icon) {
  std::lock_guard lock(mutex_);
  held_.emplace_back(std::string(text), icon);
}

template <typename Result, typename Ask>
Result TakeSaver::HeldPrompts::OnWindowThread(Ask ask) {
  Result result{};
  // With no window object set, or when already on the window thread, the question runs directly.
  // Otherwise the worker blocks until the window thread answers, which keeps result and the
  // captured arguments alive for the call.
  if (!windowObject_ || QThread::currentThread() == windowObject_->thread()) return ask();
  QMetaObject::invokeMethod(
      windowObject_, [&] { result = ask(); }, Qt::BlockingQueuedConnection);
  return result;
}

bool TakeSaver::HeldPrompts::AskYesNo(std::string_view text) {
  return OnWindowThread<bool>([&] { return target_.AskYesNo(text); });
}

std::vector<std::string> TakeSaver::HeldPrompts::OpenFiles(std::string_view filter,
                                                           const std::string& folder,
                                                           bool multiple) {
  return OnWindowThread<std::vector<std::string>>(
      [&] { return target_.OpenFiles(filter, folder, multiple); });
}

std::optional<std::string> TakeSaver::HeldPrompts::SaveFile(std::string_view filter,
                                                            const std::string& folder) {
  return OnWindowThread<std::optional<std::string>>(
      [&] { return target_.SaveFile(filter, folder); });
}

std::optional<std::string> TakeSaver::HeldPrompts::BrowseFolder(std::string_view title,
                                                                const std::string& folder) {
  return OnWindowThread<std::optional<std::string>>(
      [&] { return target_.BrowseFolder(title, folder); });
}

std::optional<std::string> TakeSaver::HeldPrompts::InputText(std::string_view title,
                                                             std::string_view label,
                                                             std::string_view initial) {
  return OnWindowThread<std::optional<std::string>>(
      [&] { return target_.InputText(title, label, initial); });
}

void TakeSaver::HeldPrompts::ShowHeld() {
  std::vector<std::pair<std::string, PromptIcon>> held;
  {
    std::lock_guard lock(mutex_);
    // Swapped out under the lock and shown after it is released, so no message box runs while the
    // mutex is held.
    held.swap(held_);
  }
  for (const auto& [text, icon] : held) target_.ShowMessage(text, icon);
}

TakeSaver::TakeSaver(Prompts& prompts, QObject* parent) : QObject(parent), prompts_(prompts) {
  // The saver marks the window thread itself, since it is made on that thread.
  prompts_.SetWindowThreadObject(this);
}

TakeSaver::~TakeSaver() {
  // Set before joining, so the progress callback returns false and the conversion stops.
  abandon_ = true;
  if (worker_.joinable()) worker_.join();
}

bool TakeSaver::Start(Mp3Conversion conversion, std::string destination) {
  if (Running()) return false;
  abandon_ = false;
  conversion.progress = [this, last = -1](uint64_t done, uint64_t total) mutable {
    // Example: 1500 of 6000 done gives 25; a total of 0 counts as 100.
    const int percent = total == 0 ? 100 : static_cast<int>(std::min<uint64_t>(done, total) * 100 / total);
    // Queued to the window thread: the signal crosses threads by Qt's automatic connection.
    if (percent != last) emit Progress(last = percent);
    // Returning false asks the conversion to stop.
    return !abandon_.load();
  };
  worker_ = std::thread([this, conversion = std::move(conversion),
                         destination = std::move(destination)] {
    const bool saved = ConvertToMp3(conversion, destination, prompts_);
    QMetaObject::invokeMethod(this, [this, saved] { Finish(saved); }, Qt::QueuedConnection);
  });
  return true;
}

void TakeSaver::Finish(bool saved) {
  // Posting this call is the worker's last act, so the join only waits for the thread to return.
  if (worker_.joinable()) worker_.join();
  emit Finished(saved);
  prompts_.ShowHeld();
}

}  // namespace mervo
