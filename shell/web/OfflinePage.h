#pragma once

#include "shell/web/WebBrowser.h"

#include <QPalette>
#include <QUrl>

namespace mervo {

// The community site's name as the offline page gives it.
inline constexpr char kCommunityName[] = "Mervo 社区";
inline constexpr char kOfflineTitle[] = "暂时无法连接 Mervo 社区";
inline constexpr char kOfflineRetry[] = "重试";

// The page shown when the site cannot be reached: in the window's colours, in Chinese, with a
// retry button that loads `failed` again. The address itself is never shown.
QString OfflinePageHtml(const QPalette& colours, const QUrl& failed);

// Every browser `browsers` makes shows the offline page in `colours` for an address that cannot
// be reached.
WebBrowserFactory WithOfflinePage(WebBrowserFactory browsers, const QPalette& colours);

}  // namespace mervo
