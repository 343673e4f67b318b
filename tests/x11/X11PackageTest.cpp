// The Debian package as a user gets it: packed from this build once, unpacked into a
// folder, and used from there: the agent's first selection, the preferences, the
// manual pages.
#include "DesktopFixture.h"

namespace kivrel::test {
namespace {

class X11PackageTest : public DesktopFixture {
protected:
    /// Packs the build with CPack and unpacks the package under `root`.
    void unpackPackage(const fs::path& root) {
        const fs::path out = folder_ / "cpack";
        Process cpack({"cpack", "-G", "DEB", "--config", KIVREL_CPACK_CONFIG, "-B", out.string()},
                      folder_ / "cpack.log");
        ASSERT_EQ(cpack.join(), 0) << readFile(folder_ / "cpack.log");
        fs::path deb;
        for (const auto& entry : fs::directory_iterator(out))
            if (entry.path().extension() == ".deb") deb = entry.path();
        ASSERT_FALSE(deb.empty()) << readFile(folder_ / "cpack.log");
        Process unpack({"dpkg-deb", "-x", deb.string(), root.string()}, folder_ / "unpack.log");
        ASSERT_EQ(unpack.join(), 0) << readFile(folder_ / "unpack.log");
    }
};

TEST_P(X11PackageTest, TheUnpackedPackagesAgentPreferencesAndManualPagesWork) {
    const fs::path root = folder_ / "root";
    ASSERT_NO_FATAL_FAILURE(unpackPackage(root));
    const fs::path usr = root / "usr";

    // The agent from the package's pane bundle: one arrow, let go.
    agentPath_ = usr / KIVREL_PANE_DIR /
                 "Kivrel.prefPane/Contents/Resources/KivrelAgent.app/Contents/MacOS/KivrelAgent";
    ASSERT_TRUE(fs::exists(agentPath_));
    ASSERT_NO_FATAL_FAILURE(standardDesktop());
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    tap(kRight);
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "left" && !overlay(); })) << log();

    // The preferences find the pane beside them.
    Process preferences({(usr / "bin/kivrel-preferences").string()}, folder_ / "host.log");
    EXPECT_TRUE(waitFor([&] { return frameOf("Kivrel").has_value(); }))
        << readFile(folder_ / "host.log");
    preferences.stop();

    // Every program has its manual page, and each renders.
    int pages = 0;
    for (const auto& entry : fs::directory_iterator(usr / "bin")) {
        const fs::path page = usr / "share/man/man1" / (entry.path().filename().string() + ".1.gz");
        ASSERT_TRUE(fs::exists(page)) << page;
        const fs::path text = folder_ / (entry.path().filename().string() + ".txt");
        Process man({"man", "-l", "-P", "cat", page.string()}, text);
        EXPECT_EQ(man.join(), 0) << readFile(text);
        for (const char* heading : {"NAME", "SYNOPSIS", "EXIT STATUS"})
            EXPECT_NE(readFile(text).find(heading), std::string::npos) << page << "\n"
                                                                       << readFile(text);
        ++pages;
    }
    EXPECT_EQ(pages, 4);
}

INSTANTIATE_TEST_SUITE_P(Openbox, X11PackageTest, ::testing::Values(kWindowManagers[0]),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kivrel::test
