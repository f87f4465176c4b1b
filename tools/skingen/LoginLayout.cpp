/*
 * Builds the login dialog as one top-level window of items: a heading band, three
 * caption-and-field rows that share one x position, and three buttons.
 */
#include "tools/skingen/Layouts.h"

namespace mervo::skingen {

// A heading band, the three fields under one another, and Log in, Register and Close in a
// row at the bottom right.
Window LoginDialog() {
  Window w = TopLevelWindow("Login", "srLoginMain", QSize(380, 256), Surface::kDialog);
  auto& items = w.items;
  items.push_back(Icon({22, 14, 22, 22}, Glyph::kPortrait));
  items.push_back(Text({52, 6, 140, 38}, "用户登录", TextStyle::kHeading));
  items.push_back(Text({200, 6, 160, 38}, "MervoTape 社区", TextStyle::kHint, Qt::AlignRight | Qt::AlignVCenter));

  constexpr int kCaptionX = 28, kFieldX = 100, kFieldWidth = 252;
  const auto row = [&](int y, const char* caption, ItemKind kind, const char* key) {
    items.push_back(Text({kCaptionX, y, 64, 26}, caption));
    items.push_back(Control(kind, key, {kFieldX, y, kFieldWidth, 26}));
  };
  row(70, "用户名", ItemKind::kComboBox, "srUserNameCmd");
  row(108, "密码", ItemKind::kEdit, "srUserPWDEt");
  row(146, "服务器", ItemKind::kComboBox, "srSvrIPCmd");

  constexpr int kButtonWidth = 80, kGap = 6, kY = 200;
  const int right = kFieldX + kFieldWidth;
  // The buttons are right-aligned to the fields' right edge at 352. at(0) starts at 352 - 240 - 12
  // = 100, at(1) at 186, and at(2) at 272, ending at 352.
  const auto at = [&](int i) {
    return QRect(right - (3 - i) * kButtonWidth - (2 - i) * kGap, kY, kButtonWidth, 34);
  };
  items.push_back(Button("srLoginBtn", at(0), "Login", "登陆", Glyph::kNone, ButtonTone::kAccent));
  items.push_back(Button("srRegUserBtn", at(1), "RegUser", "申请"));
  items.push_back(Button("srCloseBtn", at(2), "Close", "关闭"));
  return w;
}

}  // namespace mervo::skingen
