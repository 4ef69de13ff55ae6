// A map file rewritten after a page it leads to moved sends every point to the same page as
// before, as Apache's image-map module (mod_imagemap) reads it, served on the loopback address
// from a scratch folder with a configuration of the test's own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "site/Kernel/links/map_url_collector.h"
#include "site/Kernel/url_table.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// A port of the loopback address that was free a moment ago.
int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

// Apache with the image-map module over the folder's "site", as long as the object lives.
class TMapServer {
public:
    TMapServer(const ScratchFolder& scratch, int port) : fConfig(scratch.Path("httpd.conf")) {
        const std::string modules = "/usr/lib/apache2/modules/";
        ScratchFolder::Put(scratch.Path("mime.types"), "");
        ScratchFolder::Put(fConfig, "ServerRoot " + scratch.Path() +
                                        "\nListen 127.0.0.1:" + std::to_string(port) +
                                        "\nServerName 127.0.0.1\n"
                                        "LoadModule mpm_prefork_module " +
                                        modules +
                                        "mod_mpm_prefork.so\n"
                                        "LoadModule authz_core_module " +
                                        modules +
                                        "mod_authz_core.so\n"
                                        "LoadModule mime_module " +
                                        modules +
                                        "mod_mime.so\n"
                                        "LoadModule imagemap_module " +
                                        modules +
                                        "mod_imagemap.so\n"
                                        "TypesConfig " +
                                        scratch.Path("mime.types") +
                                        "\n"
                                        "PidFile " +
                                        scratch.Path("httpd.pid") +
                                        "\n"
                                        "ErrorLog " +
                                        scratch.Path("error.log") +
                                        "\n"
                                        "DocumentRoot " +
                                        scratch.Path("site") +
                                        "\n"
                                        "User nobody\nGroup nogroup\n"
                                        "<Directory " +
                                        scratch.Path("site") +
                                        ">\nRequire all granted\n</Directory>\n"
                                        "AddHandler imap-file map\nImapBase map\n");
        Capture("/usr/sbin/apache2 -f " + Quote(fConfig) + " -k start 2>&1", &fStatus);
    }
    ~TMapServer() { Capture("/usr/sbin/apache2 -f " + Quote(fConfig) + " -k stop 2>&1"); }
    int Started() const { return fStatus == 0; }

private:
    std::string fConfig;
    int fStatus = -1;
};

TEST(MapServer, PointsLeadToTheSamePagesAfterTheMapIsRewritten) {
    ScratchFolder scratch;
    fs::permissions(scratch.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    const std::string site = scratch.Path("site");
    fs::create_directories(site + "/maps");
    fs::create_directories(site + "/pages/deeper");
    ScratchFolder::Put(site + "/pages/home.html", "home");
    ScratchFolder::Put(site + "/pages/a.html", "page a");
    ScratchFolder::Put(site + "/pages/b.html", "page b");
    const std::string map = "# the NCSA form\n"
                            "rect ../pages/a.html 0,0 49,49\n"
                            "circle ../pages/b.html 100,100 100,120\n"
                            "poly ../pages/a.html 0,60 40,60 20,90\n"
                            "default ../pages/home.html\n";
    ScratchFolder::Put(site + "/maps/nav.map", map);
    const int port = FreePort();
    ASSERT_GT(port, 0);
    TMapServer server(scratch, port);
    ASSERT_TRUE(server.Started()) << ScratchFolder::Contents(scratch.Path("error.log"));

    const std::string ask = "python3 site/Kernel/links/tests/map_points.py " + std::to_string(port) +
                            " /maps/nav.map 10,10 48,48 100,100 110,110 20,70 60,60 200,5";
    int status = 0;
    const std::string before = Capture(ask, &status);
    ASSERT_EQ(status, 0) << before;
    EXPECT_NE(before.find("10,10 200 b'page a'"), std::string::npos) << before;
    EXPECT_NE(before.find("110,110 200 b'page b'"), std::string::npos) << before;
    EXPECT_NE(before.find("200,5 200 b'home'"), std::string::npos) << before;

    // Page a moves into a folder below; the map is rewritten for it.
    fs::rename(site + "/pages/a.html", site + "/pages/deeper/c.html");
    TSiteURL* root = TSiteURL::CreateURL(("file://" + site + "/").c_str(), nullptr);
    TMapURLCollector collector;
    collector.Reset(1);
    collector.SetFile(TSiteURL::CreateURL("maps/nav.map", root));
    collector.SetReplacement(TSiteURL::CreateURL("pages/a.html", root),
                             TSiteURL::CreateURL("pages/deeper/c.html", root));
    collector.FixupURLs(0);
    TURL::ResetURLTable();
    EXPECT_NE(ScratchFolder::Contents(site + "/maps/nav.map"), map);

    EXPECT_EQ(Capture(ask, &status), before) << ScratchFolder::Contents(site + "/maps/nav.map");
    EXPECT_EQ(status, 0);
}

}  // namespace
