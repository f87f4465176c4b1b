#pragma once

#include <QWidget>

namespace mervo {

class SkinTable;
struct ProxySettings;
struct SiteAddresses;

// What start-up loaded, shown in a plain window: the main window's background, every skin
// entry with whether its image file loads, the help texts, the slider colours, the proxy (never
// its password) and the site's addresses.
class SkinOverview final : public QWidget {
  Q_OBJECT

 public:
  SkinOverview(const SkinTable& skin, const ProxySettings& proxy, const SiteAddresses& site,
               QWidget* parent = nullptr);
};

}  // namespace mervo
