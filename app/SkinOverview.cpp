/*
 * Builds a read-only window showing what start-up loaded: a summary line above tabs for the main
 * background, every skin key, the help texts and the settings. KindOfSkinKey classes each skin
 * key. Rect keys show their four numbers, and every other key is treated as an image path and
 * loaded to test it. The counts gathered in that loop feed the summary label, which is built after
 * the loop.
 */
#include "app/SkinOverview.h"

#include "app/ProgramDir.h"
#include "app/ProxySettings.h"
#include "app/SiteAddresses.h"
#include "skin/SkinKeys.h"
#include "skin/SkinTable.h"

#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mervo {
namespace {

// Builds a flat list whose columns size to their contents. It has no parent until addTab hands it
// to the tab widget.
QTreeWidget* MakeList(const QStringList& headers) {
  auto* list = new QTreeWidget;
  list->setHeaderLabels(headers);
  list->setRootIsDecorated(false);
  list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return list;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Formats an RGB triple as text; for example, {255, 0, 16} gives "255, 0, 16".
QString Colour(const std::array<int32_t, 3>& c) {
  return QString("%1, %2, %3").arg(c[0]).arg(c[1]).arg(c[2]);
}

}  // namespace

SkinOverview::SkinOverview(const SkinTable& skin, const ProxySettings& proxy,
                           const SiteAddresses& site, QWidget* parent)
    : QWidget(parent) {
  setWindowTitle("MervoTape");
  auto* layout = new QVBoxLayout(this);

  // Counted in the loop below: image keys, image keys whose file loads as a pixmap, and rect keys.
  int images = 0, loaded = 0, rects = 0;
  auto* entries = MakeList({"区段", "键", "值", "状态"});
  for (const SkinKey& key : SkinKeys()) {
    auto* item = new QTreeWidgetItem(entries);
    item->setText(0, Q(std::string(key.section)));
    item->setText(1, Q(std::string(key.name)));
    if (KindOfSkinKey(key.name) == SkinKeyKind::kRect) {
      ++rects;
      const SkinRect r = skin.Rect(key.name);
      item->setText(2, QString("%1, %2, %3, %4").arg(r.x).arg(r.y).arg(r.width).arg(r.height));
      // Rect rows leave the status column empty.
      continue;
    }
    ++images;
    // The path is loaded only to test it. A null pixmap marks the row as having no image and is
    // not counted as loaded.
    const QPixmap pixmap(Q(skin.Image(key.name)));
    item->setText(2, Q(skin.Image(key.name)));
    if (!pixmap.isNull()) {
      ++loaded;
      item->setText(3, QString("%1 x %2").arg(pixmap.width()).arg(pixmap.height()));
    } else {
      item->setText(3, "无图像");
    }
  }

  auto* summary = new QLabel(QString("程序目录: %1\n图像 %2 个, 可载入 %3 个; 矩形 %4 个; 帮助文字 %5 条")
                                 .arg(Q(ProgramDirectory()))
                                 .arg(images)
                                 .arg(loaded)
                                 .arg(rects)
                                 .arg(skin.HelpTexts().size()));
  layout->addWidget(summary);

  auto* tabs = new QTabWidget;
  layout->addWidget(tabs, 1);

  auto* background = new QLabel;
  const QPixmap main(Q(skin.Image("Main")));
  if (main.isNull())
    background->setText("主窗口背景未载入");
  else
    background->setPixmap(main);
  background->setAlignment(Qt::AlignCenter);
  tabs->addTab(background, "主窗口背景");
  tabs->addTab(entries, "界面表");

  auto* help = MakeList({"序号", "帮助文字"});
  for (size_t i = 0; i < skin.HelpTexts().size(); ++i)
    new QTreeWidgetItem(help, {QString::number(i + 1), Q(skin.HelpTexts()[i])});
  tabs->addTab(help, "帮助文字");

  auto* settings = MakeList({"项目", "值"});
  const SliderColours& c = skin.Colours();
  // Of the proxy, only its type, host, port and user are listed.
  const std::pair<QString, QString> rows[] = {
      {"滑块背景", Colour(c.background)},
      {"滑块 悬停", Colour(c.thumbOver)},
      {"滑块 离开", Colour(c.thumbOut)},
      {"滑块 按下", Colour(c.thumbPressed)},
      {"进度标记", Colour(c.progress)},
      {"代理类型", QString::number(proxy.type)},
      {"代理地址", QString("%1:%2").arg(Q(proxy.host)).arg(proxy.port)},
      {"代理用户", Q(proxy.user)},
      {"首页", Q(site.Url(site.homePage))},
      {"论坛", Q(site.Url(site.forumPage))},
      {"帮助", Q(site.Url(site.helpPage))},
      {"注册", Q(site.Url(site.registerPage))},
  };
  for (const auto& [name, value] : rows) new QTreeWidgetItem(settings, {name, value});
  tabs->addTab(settings, "设置");

  // Sets a fixed starting size; the layout fills it.
  resize(1040, 720);
}

}  // namespace mervo
