// The web probe and the update checker against a small HTTP server of the test's own.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <map>

#include "platform/Alerts.h"
#include "qt/FeedUpdateChecker.h"
#include "qt/QtHelpViewer.h"
#include "qt/QtWebProbe.h"

namespace kivrel {
namespace {

/// Answers each request from a table of paths: a status, a body and maybe a redirect.
/// "/silent" is taken and never answered.
class LocalServer {
public:
    // The location is a path on this same server, made into a full address when the answer is
    // sent; when it is empty, no Location header goes out.
    struct Answer {
        int status;
        std::string body;
        std::string location;
    };
    // Port 0 lets the system choose a free port, which url() reads back, so parallel runs don't
    // collide. The server has no thread of its own: it answers only while the code under test or
    // runCheck turns this thread's event loop.
    LocalServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead,
                                 [this, socket] { answer(socket); });
        });
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }
    std::map<std::string, Answer> answers;
    int requests = 0;

private:
    void answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        ++requests;
        // The request line "GET /ok HTTP/1.1" splits into "GET", "/ok" and the rest, so the first
        // two words are the method and the path.
        const QList<QByteArray> words = request.split(' ');
        if (words.size() < 2) return;
        const std::string method = words[0].toStdString();
        const std::string path = words[1].toStdString();
        // The socket stays open without a reply, so only the client's own time limit ends the
        // wait.
        if (path == "/silent") return;
        auto it = answers.find(path);
        // A path that is not in the table answers 404, so a test lists just the pages it needs.
        const Answer a = it == answers.end() ? Answer{404, "", ""} : it->second;
        std::string response = "HTTP/1.1 " + std::to_string(a.status) + " X\r\n";
        if (!a.location.empty()) response += "Location: " + url(a.location) + "\r\n";
        // The length is sent for HEAD too, although the body is then left out; HTTP allows this,
        // and the client must not wait for those bytes.
        response += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
        response += "Connection: close\r\n\r\n";
        if (method != "HEAD") response += a.body;
        socket->write(response.data(), static_cast<qint64>(response.size()));
        // Qt closes the connection only after the written bytes have gone out, so the answer is
        // not cut short.
        socket->disconnectFromHost();
    }
    QTcpServer server_;
};

TEST(WebProbe, OnlyA200AfterRedirectsCounts) {
    LocalServer server;
    server.answers = {{"/ok", {200, "hello", ""}},
                      {"/gone", {404, "", ""}},
                      {"/error", {500, "", ""}},
                      {"/to-ok", {302, "", "/ok"}},
                      {"/to-gone", {301, "", "/gone"}}};
    // The limit is kept short because the "/silent" row has to use it up before it can be judged.
    QtWebProbe probe(1000);
    struct Case {
        std::string url;
        bool valid;
    };
    const Case cases[] = {
        {server.url("/ok"), true},       {server.url("/gone"), false},
        {server.url("/error"), false},   {server.url("/to-ok"), true},
        {server.url("/to-gone"), false}, {server.url("/silent"), false},  // time-out
        {"http://127.0.0.1:1/", false},                                   // nothing listens
        {"ftp://127.0.0.1/ok", false},   {"file:///etc/passwd", false},
        {"not an address", false},
    };
    for (const Case& c : cases) EXPECT_EQ(probe.httpIsValid(c.url), c.valid) << c.url;
}

// Counts what the checker tells its delegate; runCheck watches the sum of both counts to learn
// that a check has ended.
class Recorder : public UpdateCheckerDelegate {
public:
    std::string pathToRelaunchForUpdater() override { return "/bundle"; }
    void updaterDidNotFindUpdate() override { ++none; }
    void updaterDidFindValidUpdate() override { ++found; }
    int none = 0, found = 0;
};

// Everything one check brought about. It belongs to the caller and outlives the checker, which is
// local to runCheck, so the delegate pointer and the captured references stay valid throughout.
struct Check {
    std::vector<std::string> alerts;
    std::vector<std::string> opened;
    Recorder delegate;
};

/// Runs one check against the feed at `path` and waits until it has been told.
void runCheck(LocalServer& server, const std::string& path, bool user, int answer, Check& out) {
    // The 1 is the build the checker takes itself to be, hence "You have build 1" in the alert.
    // The first callback stands in for the user: it notes the alert and at once returns the given
    // answer as the button pressed.
    FeedUpdateChecker checker(
        server.url(path), 1,
        [&](const std::string& message, const std::string& information, const std::string&,
            const std::string&) {
            out.alerts.push_back(message + " | " + information);
            return answer;
        },
        [&](const std::string& page) { out.opened.push_back(page); }, 1000);
    checker.setDelegate(&out.delegate);
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Either sign must do: a failed check asked for by the user shows an alert but tells the
        // delegate nothing, and a quiet automatic one does the reverse.
        if (out.delegate.none + out.delegate.found > 0 || !out.alerts.empty()) wait.quit();
    });
    poll.start(10);
    // Ends the wait if nothing is ever told; the test's own expectations then fail instead of the
    // run hanging.
    QTimer::singleShot(5000, &wait, &QEventLoop::quit);
    if (user) {
        checker.checkForUpdates();
    } else {
        // The automatic path has no direct call to check: the short interval is set first and the
        // cycle restarted afterwards, and the check then comes from the cycle while the loop below
        // runs.
        checker.setAutomaticallyChecksForUpdates(true);
        checker.setUpdateCheckInterval(0.2);
        checker.resetUpdateCycle();
    }
    wait.exec();
}

TEST(FeedUpdateChecker, OffersANewerBuildAndTellsTheDelegate) {
    LocalServer server;
    server.answers = {
        {"/newer",
         {200,
          R"({"version":"0.3.0","build":5,"downloadPage":"https://kivrel.org/get","notes":"Faster."})",
          ""}},
        {"/same", {200, R"({"version":"0.1.0","build":1})", ""}},
        {"/broken", {200, "<html>not a feed</html>", ""}},
        {"/sneaky", {200, R"({"version":"9","build":9,"downloadPage":"file:///bin/sh"})", ""}},
    };
    {
        Check c;
        // Build 5 is above the checker's own 1, so the offer appears, and the first button's
        // answer leads on to the download page.
        runCheck(server, "/newer", true, kAlertFirstButtonReturn, c);
        ASSERT_EQ(c.alerts.size(), 1u);
        EXPECT_EQ(c.alerts[0],
                  "A new version of Kivrel is available. | Kivrel 0.3.0 (build 5) can be "
                  "downloaded. You have build 1.\n\nFaster.");
        EXPECT_EQ(c.opened, std::vector<std::string>{"https://kivrel.org/get"});
        EXPECT_EQ(c.delegate.found, 1);
    }
    {
        Check c;
        runCheck(server, "/same", true, kAlertFirstButtonReturn, c);
        ASSERT_EQ(c.alerts.size(), 1u);
        // The 22 characters are the sentence and the space after it; the details that follow are
        // left open.
        EXPECT_EQ(c.alerts[0].substr(0, 22), "Kivrel is up to date. ");
        EXPECT_EQ(c.delegate.none, 1);
    }
    {
        Check c;  // asked by the user: the failure is told, the delegate hears nothing
        runCheck(server, "/broken", true, kAlertFirstButtonReturn, c);
        ASSERT_EQ(c.alerts.size(), 1u);
        EXPECT_EQ(c.alerts[0].substr(0, 24), "The update check failed.");
        EXPECT_EQ(c.delegate.none + c.delegate.found, 0);
    }
    {
        Check c;  // only web pages are opened
        // Build 9 is newer and the first button is answered, so the file: scheme of the page is
        // what keeps it from being opened.
        runCheck(server, "/sneaky", true, kAlertFirstButtonReturn, c);
        EXPECT_TRUE(c.opened.empty());
    }
}

TEST(FeedUpdateChecker, AutomaticChecksStayQuietWithoutNews) {
    LocalServer server;
    server.answers = {{"/same", {200, R"({"version":"0.1.0","build":1})", ""}}};
    Check c;
    runCheck(server, "/same", false, kAlertFirstButtonReturn, c);
    EXPECT_TRUE(c.alerts.empty());
    // At least one, not exactly one, because the short interval leaves room for a second check
    // before the wait ends.
    EXPECT_GE(c.delegate.none, 1);
    EXPECT_EQ(c.delegate.found, 0);
}

// A feed needs a version and a build, and the build must be a whole JSON number that is not
// negative: -3, 3.5 and the string "3" all void the document. The download page and the notes may
// be missing, as the first row shows.
TEST(FeedUpdateChecker, ReadsOnlyWellFormedFeeds) {
    const struct {
        const char* document;
        bool valid;
    } cases[] = {
        {R"({"version":"1.0","build":3})", true},
        {R"({"version":"1.0","build":-3})", false},
        {R"({"version":"1.0","build":3.5})", false},
        {R"({"version":"1.0","build":"3"})", false},
        {R"({"build":3})", false},
        {R"([1,2,3])", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeedUpdateChecker::parseFeed(c.document).has_value(), c.valid) << c.document;
}

}  // namespace
}  // namespace kivrel

namespace kivrel {
namespace {

TEST(HelpPages, APageAtAnAnchorIsOpenedThroughAForwardingPage) {
    // xdg-open opens a file address as a file and drops "#keys"; the page keeps it.
    const std::string page = QtHelpViewer::forwardingPage("file:///opt/Help/index.html#keys");
    // The zero delay makes the browser go on to the address, anchor included, as soon as the page
    // loads.
    EXPECT_NE(page.find(R"(content="0; url=file:///opt/Help/index.html#keys")"), std::string::npos)
        << page;
    // Whatever the address holds stays inside its attribute.
    const std::string odd = QtHelpViewer::forwardingPage(R"(file:///x"><script>.html#a)");
    // The quote in the address would otherwise close the attribute and let the tag after it into
    // the page as markup.
    EXPECT_EQ(odd.find("<script>"), std::string::npos) << odd;
}

}  // namespace
}  // namespace kivrel
