#include "shell/MainPages.h"

#include "core/ClientSettings.h"
#include "pages/PageContext.h"
#include "pages/avatar/CToolHeadCap.h"
#include "pages/professional/CToolPraRecord.h"
#include "pages/video/CToolVedioRecord.h"
#include "shell/CMainWindow.h"
#include "shell/CToolAuto.h"
#include "shell/CToolMainPra.h"
#include "shell/CToolMainVedio.h"
#include "shell/CToolPopu.h"
#include "shell/web/CToolRelease.h"
#include "skin/SkinTable.h"

#include <QUrl>

namespace mervo {
namespace {

template <typename Container>
MainPage MakeContainer(QWidget* parent, const PageContext& context, const WebBrowserFactory&) {
  return MainPage(new Container(parent, context));
}

// The simple mode holds its own work: leaving a recording there also stops the accompaniment.
MainPage MakeSimpleMode(QWidget* parent, const PageContext& context, const WebBrowserFactory&) {
  auto* mode = new CToolAuto(parent, context);
  return MainPage(mode, mode);
}

// The professional mode's work is its recording page's take.
MainPage MakeProfessionalMode(QWidget* parent, const PageContext& context,
                              const WebBrowserFactory&) {
  auto* mode = new CToolMainPra(parent, context);
  return MainPage(mode, &mode->Recorder());
}

// The video mode's work is its recording page's preview or recording.
MainPage MakeVideoMode(QWidget* parent, const PageContext& context, const WebBrowserFactory&) {
  auto* mode = new CToolMainVedio(parent, context);
  return MainPage(mode, &mode->Recorder());
}

MainPage MakePublish(QWidget* parent, const PageContext& context,
                     const WebBrowserFactory& browsers) {
  return MainPage(new CToolPopu(parent, context, browsers));
}

// The avatar page's work is its open capture window: the video mode always frees the camera.
MainPage MakeAvatar(QWidget* parent, const PageContext& context, const WebBrowserFactory&) {
  auto* page = new CToolHeadCap(parent, context);
  return MainPage(page, page);
}

// A web view that opens `page` of the community site the first time it is shown.
template <std::string SiteAddresses::*page>
MainPage MakeWebView(QWidget* parent, const PageContext& context,
                     const WebBrowserFactory& browsers) {
  auto* view = new CToolRelease(parent, browsers);
  const SiteAddresses& site = context.settings.site;
  const QUrl address(QString::fromStdString(site.Url(site.*page)));
  return MainPage(view, nullptr, [view, address] { view->Navigate(address); });
}

constexpr MainPageEntry kPages[] = {
    {CMainWindow::kSimplePage, CMainWindow::kAutoId, "srAuto", 2, PageWork::kSimple,
     &MakeSimpleMode},
    {CMainWindow::kProfessionalPage, CMainWindow::kProfessionalId, "srPraMain", 3,
     PageWork::kProfessional, &MakeProfessionalMode},
    {CMainWindow::kVideoPage, CMainWindow::kVideoId, "srVideo", 4, PageWork::kVideo,
     &MakeVideoMode},
    {CMainWindow::kAvatarPage, CMainWindow::kHeadId, "srHead", 5, PageWork::kAvatar, &MakeAvatar},
    {CMainWindow::kPublishPage, CMainWindow::kReleaseId, "srToSvrMain", 7, std::nullopt,
     &MakePublish},
    {CMainWindow::kHelpPage, CMainWindow::kHelpId, "srHelpMain", 8, std::nullopt,
     &MakeWebView<&SiteAddresses::helpPage>},
    {CMainWindow::kForumPage, CMainWindow::kForumId, "srJiaoLiuMain", 9, std::nullopt,
     &MakeWebView<&SiteAddresses::forumPage>},
    {CMainWindow::kHomePage, CMainWindow::kHomeId, "srHomeMain", 1, std::nullopt,
     &MakeWebView<&SiteAddresses::homePage>},
};

}  // namespace

std::span<const MainPageEntry> MainPages() { return kPages; }

}  // namespace mervo
