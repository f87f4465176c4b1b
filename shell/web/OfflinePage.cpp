/*
 * Builds the HTML page shown when the site cannot be reached, from a palette and the failed
 * address. It also wraps a browser factory so that each browser it makes uses that page. The
 * address appears only in the retry button's script, as a JSON-quoted string literal. No other
 * part of the page carries it.
 */
#include "shell/web/OfflinePage.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace mervo {
namespace {

// The address as a script string literal: JSON quoting, with "<" escaped so that no
// "</script>" in the address can end the script early.
QString ScriptString(const QUrl& address) {
  const QByteArray array = QJsonDocument(QJsonArray{address.toString(QUrl::FullyEncoded)})
                               .toJson(QJsonDocument::Compact);
  QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
  return literal.replace("<", "\\u003c");
}

}  // namespace

QString OfflinePageHtml(const QPalette& colours, const QUrl& failed) {
  const QString page = QStringLiteral(R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>%1</title>
<style>
html, body { height: 100%; margin: 0; }
body { background: %2; color: %3; font-family: sans-serif; display: flex;
       align-items: center; justify-content: center; }
.box { text-align: center; max-width: 30em; padding: 2em; }
h1 { font-size: 1.4em; font-weight: normal; margin: 0 0 0.8em; }
p { color: %4; line-height: 1.6; margin: 0 0 1.6em; }
button { background: %5; color: %6; border: 0; border-radius: 4px; font-size: 1em;
         padding: 0.5em 2.2em; cursor: pointer; }
button:hover { background: %7; }
</style></head>
<body><div class="box">
<h1>%1</h1>
<p>%8网站现在连接不上。请检查网络连接和代理设置，稍后再试。</p>
<button id="retry" type="button">%9</button>
</div>
<script>
document.getElementById("retry").onclick = function () { location.href = %10; };
</script>
</body></html>
)");
  const QColor text = colours.color(QPalette::WindowText);
  const QColor window = colours.color(QPalette::Window);
  // Three parts text to one part window: black text on a white window gives (0*3+255)/4 = 63 in
  // each channel.
  const QColor muted = QColor((text.red() * 3 + window.red()) / 4,
                              (text.green() * 3 + window.green()) / 4,
                              (text.blue() * 3 + window.blue()) / 4);
  // The multi-argument arg fills the nine lowest placeholders, %1 to %9, with %1 filled in both
  // places it appears. That leaves %10 for the last, single arg. Because the address goes in last,
  // no later arg scans the percent escapes a fully encoded address carries.
  return page.arg(QString::fromUtf8(kOfflineTitle), window.name(), text.name(), muted.name(),
                  colours.color(QPalette::Highlight).name(),
                  colours.color(QPalette::HighlightedText).name(),
                  colours.color(QPalette::BrightText).name(), QString::fromUtf8(kCommunityName),
                  QString::fromUtf8(kOfflineRetry))
      .arg(ScriptString(failed));
}

WebBrowserFactory WithOfflinePage(WebBrowserFactory browsers, const QPalette& colours) {
  // colours is captured by value, so the palette passed in need not outlive the factory.
  return [browsers = std::move(browsers), colours](QWidget* parent) -> WebBrowser* {
    // A factory that is empty or returns null yields null, and no offline page is set.
    WebBrowser* browser = browsers ? browsers(parent) : nullptr;
    if (browser)
      browser->SetOfflinePage([colours](const QUrl& failed) {
        return OfflinePageHtml(colours, failed);
      });
    return browser;
  };
}

}  // namespace mervo
