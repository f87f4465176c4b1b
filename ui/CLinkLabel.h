#pragma once

#include <QLabel>

namespace mervo {

class Prompts;

// A text that looks and acts like a web link: link colour, hand cursor, the address as its
// tooltip, the highlight colour while the mouse is over it, and a click opens the address in
// the user's web browser.
class CLinkLabel final : public QLabel {
  Q_OBJECT

 public:
  static constexpr QRgb kLinkColour = 0xFF0000EEu;     // RGB(0, 0, 238)
  static constexpr QRgb kVisitedColour = 0xFF551A8Bu;  // RGB(85, 26, 139)
  // Launch results from this value up mean success; lower ones are error codes.
  static constexpr int kLaunchSucceeded = 33;

  // Takes the address from `text` and shows the address when the text is empty.
  CLinkLabel(QWidget* parent, int id, const QString& text, Prompts& prompts);

  void SetUrl(const QString& url);
  void SetUnderline(bool underline);
  const QString& Url() const { return url_; }
  bool Visited() const { return visited_; }
  bool Hovering() const { return hover_; }

  // Starts the user's web browser on `url` through the desktop's opener (xdg-open), without a
  // shell. Returns kLaunchSucceeded or more on success, otherwise an error code of
  // HyperlinkErrorText.
  static int OpenLink(const QString& url);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void FitToText();
  void UpdateColour();

  Prompts& prompts_;
  QString url_;
  bool hover_ = false;
  bool visited_ = false;
};

// The message for a failed launch code: "The specified file was not found." for 2, the
// unknown-error text with the code for codes without their own text.
QString HyperlinkErrorText(int code);
inline constexpr char kHyperlinkErrorPrefix[] = "Unable to open hyperlink:\n\n";
// Said after the error text when no opener is installed, since a missing "file" tells a user
// nothing; `%1` is the address, so that it can still be opened by hand.
inline constexpr char kNoBrowserHint[] =
    "\n\n没有找到可以打开网页的浏览器。请安装网页浏览器（以及 xdg-utils）后再试，"
    "或在浏览器中打开：\n%1";

}  // namespace mervo
