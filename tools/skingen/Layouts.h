#pragma once

#include "tools/skingen/SkinModel.h"

#include <QSize>

#include <string>
#include <vector>

namespace mervo::skingen {

// Every window of the skin, parents before their children.
std::vector<Window> SkinWindows();

Window MainWindow();
Window LoginDialog();
Window AvatarPage();
std::vector<Window> SimpleMode();
std::vector<Window> ProfessionalMode();
std::vector<Window> VideoMode();
std::vector<Window> PublishPage();

// The three playlist pages share one layout; their keys differ by section and image prefix.
struct PlaylistKeys {
  std::string section;      // rectangle keys: "sr" + section + control
  std::string imagePrefix;  // image keys: prefix + control
  std::string background;
  std::string placedBy;
  QString title;
  PictureArt art;
};
Window PlaylistPage(const PlaylistKeys& keys, QSize size);

Window SimpleRecordPage(QSize size);
Window ProfessionalRecordPage(QSize size);
// The echo, phase-shift, amplify and equalizer panels, all at the page's srEffectView.
std::vector<Window> EffectPanels(QSize size);
Window VideoRecordPage(QSize size);
Window UploadStrip(QSize size);

}  // namespace mervo::skingen
