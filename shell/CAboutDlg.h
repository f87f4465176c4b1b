#pragma once

#include <QDialog>

namespace mervo {

class CLinkLabel;
class Prompts;

// The about box: the program's picture and version, and a link to the community web site.
class CAboutDlg final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 100;
  static constexpr int kLinkId = 1001;
  static constexpr char kTitle[] = "关于 MervoTape";
  static constexpr char kVersionText[] = "Mervo Version 1.1.0.1 Beta";

  CAboutDlg(QWidget* parent, const QString& homeAddress, Prompts& prompts);

  CLinkLabel* Link() const { return link_; }

 private:
  CLinkLabel* link_;
};

}  // namespace mervo
