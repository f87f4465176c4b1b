#include "app/CToolWaiting.h"
#include "app/ProgramDir.h"
#include "app/ProxySettings.h"
#include "app/QtPrompts.h"
#include "app/Settings.h"
#include "app/SiteAddresses.h"
#include "app/SkinOverview.h"
#include "skin/SkinLoader.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("MervoTape");

  // The please-wait window stays up while the skin is read; it must be painted before the
  // loading blocks the event loop.
  mervo::CToolWaiting waiting;
  waiting.SetText(QString::fromUtf8(mervo::CToolWaiting::kPleaseWait));
  waiting.show();
  QApplication::processEvents();

  mervo::QtPrompts prompts;
  const mervo::SkinTable skin = mervo::LoadSkin(mervo::ProgramDirectory(), prompts);
  const mervo::ProxySettings proxy = mervo::ReadProxySettings(mervo::ConfigFilePath());
  const mervo::SiteAddresses site = mervo::ReadSiteAddresses(mervo::ConfigFilePath());

  mervo::SkinOverview window(skin, proxy, site);
  window.show();
  waiting.close();
  return QApplication::exec();
}
