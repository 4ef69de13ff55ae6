// Points of NCSA and CERN map files resolved by the reader agree with Apache's mod_imagemap,
// run on loopback over the NCSA text. Where the two differ by design (Apache counts a
// rectangle's right and bottom edges in, compares a circle's exact radius and has its own rule
// for polygon edges) the points within a pixel of an edge are left out.

#include <arpa/inet.h>
#include <math.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "editor/images/tests/map_test_support.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

namespace {

// A free loopback port, as the system hands one out.
int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

// The response to a GET of the path from the loopback port, empty when none came.
std::string Get(int port, const std::string& path) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: localhost\r\n\r\n";
        if (write(s, request.data(), request.size()) == ssize_t(request.size())) {
            char buffer[4096];
            for (ssize_t n; (n = read(s, buffer, sizeof buffer)) > 0;)
                response.append(buffer, size_t(n));
        }
    }
    close(s);
    return response;
}

std::string LocationOf(const std::string& response) {
    const size_t at = response.find("\r\nLocation: ");
    if (at == std::string::npos)
        return "";
    const size_t start = at + 12;
    return response.substr(start, response.find("\r\n", start) - start);
}

// Apache serving one folder's ".map" files as image maps, on a free loopback port.
class ImagemapServer {
public:
    explicit ImagemapServer(const ScratchFolder& folder) : fFolder(folder), fPort(FreePort()) {
        // The server's user reads the files.
        chmod(folder.Path().c_str(), 0755);
        ScratchFolder::Put(
            folder.Path("httpd.conf"),
            "ServerRoot " + folder.Path() + "\nListen 127.0.0.1:" + std::to_string(fPort) +
                "\nLoadModule mpm_prefork_module /usr/lib/apache2/modules/mod_mpm_prefork.so"
                "\nLoadModule authz_core_module /usr/lib/apache2/modules/mod_authz_core.so"
                "\nLoadModule imagemap_module /usr/lib/apache2/modules/mod_imagemap.so"
                "\nUser nobody\nGroup nogroup\nServerName localhost\nStartServers 1"
                "\nPidFile " +
                folder.Path("httpd.pid") + "\nErrorLog " + folder.Path("error.log") + "\nDocumentRoot " +
                folder.Path() + "\n<Directory " + folder.Path() +
                ">\n  Require all granted\n</Directory>"
                "\n<FilesMatch \"\\.map$\">\n  SetHandler imap-file\n</FilesMatch>\nImapMenu none\n");
        int status = -1;
        fStartOutput =
            Capture("/usr/sbin/apache2 -f " + Quote(folder.Path("httpd.conf")) + " -k start 2>&1", &status);
        for (int i = 0; status == 0 && i < 100 && !fReady; i++) {
            fReady = !Get(fPort, "/").empty();
            if (!fReady)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~ImagemapServer() {
        Capture("/usr/sbin/apache2 -f " + Quote(fFolder.Path("httpd.conf")) + " -k stop 2>&1");
        // The server is gone once its pid file is.
        for (int i = 0; i < 100 && access(fFolder.Path("httpd.pid").c_str(), F_OK) == 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    bool IsReady() const { return fReady; }
    const std::string& StartOutput() const { return fStartOutput; }
    std::string Resolve(const std::string& file, const TPoint& p) const {
        return LocationOf(Get(fPort, "/" + file + "?" + std::to_string(p.x) + "," + std::to_string(p.y)));
    }

private:
    const ScratchFolder& fFolder;
    int fPort;
    bool fReady = false;
    std::string fStartOutput;
};

double SegmentDistance(const TPoint& p, const TPoint& a, const TPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double t = length == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / length;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

const char* const kNCSA = "# Areas overlap: the first in the file wins.\n"
                          "rect http://h/rect 10,10 60,40\n"
                          "circle http://h/circle 60,40 60,60\n"
                          "poly http://h/poly 70,5 110,15 95,50 120,80 75,70\n"
                          "default http://h/default\n";

// Whether the point lies within a pixel of an edge, where the two rules may differ.
bool NearAnEdge(const TPoint& p) {
    if (p.x == 60 && p.y >= 10 && p.y <= 40)
        return true;  // the rectangle's right edge
    if (p.y == 40 && p.x >= 10 && p.x <= 60)
        return true;  // and its bottom
    const double d = hypot(p.x - 60.0, p.y - 40.0);
    if (d >= 19 && d <= 21)
        return true;
    const TPoint corners[] = {{70, 5}, {110, 15}, {95, 50}, {120, 80}, {75, 70}};
    for (int i = 0; i < 5; i++)
        if (SegmentDistance(p, corners[i], corners[(i + 1) % 5]) < 1.5)
            return true;
    return false;
}

}  // namespace

TEST(MapFileOracle, PointsResolveAsApacheResolvesThem) {
    ScratchFolder folder;
    ScratchFolder::Put(folder.Path("nav.map"), kNCSA);
    chmod(folder.Path("nav.map").c_str(), 0644);
    std::unique_ptr<TImageMap> ncsa = ReadMap(kNCSA);
    ASSERT_TRUE(ncsa);
    // The CERN form of the same areas, as the writer writes it, reads to the same map.
    const std::string cernText = WriteMap(*ncsa, kLFLineEnd, kCERNMapForm);
    std::unique_ptr<TImageMap> cern = ReadMap(cernText);
    ASSERT_TRUE(cern) << cernText;
    ASSERT_EQ(cern->GetFileLayout()->form, kCERNMapForm);

    ImagemapServer server(folder);
    ASSERT_TRUE(server.IsReady()) << server.StartOutput()
                                  << ScratchFolder::Contents(folder.Path("error.log"));
    int compared = 0;
    for (int y = 0; y <= 90; y += 3) {
        for (int x = 0; x <= 125; x += 3) {
            const TPoint p(x, y);
            TURLHandle url;
            const char* target = nullptr;
            ncsa->FindLink(p, url, target);
            TURLHandle cernURL;
            cern->FindLink(p, cernURL, target);
            EXPECT_EQ(LinkOf(cernURL), LinkOf(url)) << x << "," << y;
            if (NearAnEdge(p))
                continue;
            EXPECT_EQ(LinkOf(url), server.Resolve("nav.map", p)) << x << "," << y;
            compared++;
        }
    }
    EXPECT_GT(compared, 1000);
}
