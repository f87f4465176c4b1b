/*
 * Checks reading proxy and site settings from the settings file: values are trimmed, the port
 * takes its leading digits, a missing file gives no proxy, and site pages default to a local
 * server unless [Site] names a host and page paths.
 */
#include "core/ProxySettings.h"
#include "core/SiteAddresses.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace mervo {
namespace {

TEST(ProxySettings, ValuesAreTrimmedAndThePortConverted) {
  test::TempDir dir("proxy");
  test::WriteFile(dir.File("config.ini"),
                  "[Mervo]\nProxyType=2\nProxyIP= \t127.0.0.1 \nProxyPort= 1080x\n"
                  "ProxyUser=  u s \nProxyPassword=p w\n");
  const ProxySettings proxy = ReadProxySettings(dir.File("config.ini"));
  EXPECT_EQ(proxy.type, 2);
  EXPECT_EQ(proxy.host, "127.0.0.1");
  // "1080x" yields 1080: the trailing letter is ignored rather than failing the read.
  EXPECT_EQ(proxy.port, 1080);
  // Only the ends are trimmed; the space inside "u s" stays.
  EXPECT_EQ(proxy.user, "u s");
  EXPECT_EQ(proxy.password, "p w");
}

TEST(ProxySettings, MissingFileMeansNoProxy) {
  const ProxySettings proxy = ReadProxySettings("/nonexistent/config.ini");
  EXPECT_EQ(proxy.type, 0);
  EXPECT_EQ(proxy.host, "");
  EXPECT_EQ(proxy.port, 0);
}

TEST(SiteAddresses, DefaultToTheLocalServerAndFollowTheSettings) {
  const SiteAddresses local = ReadSiteAddresses("/nonexistent/config.ini");
  EXPECT_EQ(local.Url(local.helpPage), "http://127.0.0.1:8080/site/Help.aspx");
  EXPECT_EQ(local.Url(local.registerPage), "http://127.0.0.1:8080/site/club/User_Reg2.Aspx");

  test::TempDir dir("site");
  test::WriteFile(dir.File("config.ini"), "[Site]\nHost=https://music.example/\nForumPage=/bbs/\n");
  const SiteAddresses site = ReadSiteAddresses(dir.File("config.ini"));
  // The host's trailing slash and the page's leading slash join into a single one.
  EXPECT_EQ(site.Url(site.forumPage), "https://music.example/bbs/");
  EXPECT_EQ(site.Url(site.homePage), "https://music.example/");
}

}  // namespace
}  // namespace mervo
