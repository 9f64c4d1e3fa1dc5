// The bank browser over a scratch folder tree: what it lists and in which order, the drives, walking
// in and up, picking a bank file, scrolling, refusing paths that do not fit, the loaded bank's
// highlight, and a whole copy of the bank's name while another thread renames it.

#include "PlayViewsTestSupport.h"

#include "controls/BankBrowser.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace
{
using namespace controlstest::pictures;

const CRect kPlace(521, 4, 768, 162); // where the presets page puts it

std::vector<std::string> listing(const CBankBrowser& browser)
{
    std::vector<std::string> out;
    for (int i = 0; i < browser.entryCount; ++i)
        out.push_back(browser.entries[i]);
    return out;
}

struct BankBrowserFixture : playviewstest::PlayViewFixture
{
    BankBrowserFixture() : PlayViewFixture(800, 200)
    {
        const char* home = std::getenv("HOME");
        previousHome = home ? home : "";
        hadHome = home != nullptr;
        homeFolder = folder + "/home";
        std::filesystem::create_directories(homeFolder);
        setenv("HOME", homeFolder.c_str(), 1);
        browser = editor.add(new CBankBrowser(kPlace, &editor));
    }
    ~BankBrowserFixture() override
    {
        if (hadHome)
            setenv("HOME", previousHome.c_str(), 1);
        else
            unsetenv("HOME");
    }
    void touch(const std::string& name) const { writeFile(name, "x"); }
    void makeFolder(const std::string& name) const { std::filesystem::create_directories(path(name)); }
    void show(const std::string& relative)
    {
        const std::string full = relative.empty() ? "" : folder + "/" + relative;
        std::strcpy(browser->folderPath, full.c_str());
        browser->readListing();
    }
    // The window point of row (0..9) of column (0 or 1).
    static CPoint row(int r, int column = 0)
    {
        return CPoint(column ? kPlace.right - 40 : kPlace.left + 20, kPlace.top + 20 + 13 * r + 6);
    }
    CBankBrowser* browser = nullptr;
    std::string homeFolder, previousHome;
    bool hadHome = false;
};
} // namespace

TEST_F(BankBrowserFixture, AFolderListsItsVisibleSubFoldersThenItsBankFilesEachSortedByName)
{
    makeFolder("tree/Zeta");
    makeFolder("tree/alpha");
    makeFolder("tree/.hidden");
    makeFolder("tree/mid.fxb"); // a folder whose name looks like a bank
    for (const char* f : {"tree/Beta.fxb", "tree/acid.fxb", "tree/upper.FXB", "tree/.dot.fxb",
                          "tree/notes.txt", "tree/b.fxb.txt", "tree/.fxb"})
        touch(f);
    std::filesystem::create_symlink(path("tree/alpha"), path("tree/linked"));
    show("tree/");
    const std::vector<std::string> expected = {"+alpha", "+linked", "+mid.fxb", "+Zeta", "acid", "Beta"};
    EXPECT_EQ(listing(*browser), expected);
    EXPECT_EQ(browser->folderCount, 4);

    // A folder that cannot be read lists nothing.
    show("tree/gone/");
    EXPECT_EQ(browser->entryCount, 0);
    EXPECT_EQ(browser->folderCount, 0);
}

TEST_F(BankBrowserFixture, TheDrivesAreTheRootAndTheHomeFolderAndUpLeadsBackToThem)
{
    makeFolder("home/banks");
    show("");
    const std::vector<std::string> drives = {">/", ">" + homeFolder + "/"};
    EXPECT_EQ(listing(*browser), drives);
    editor.window().drawAll();

    gui::testing::click(editor.window(), row(1));
    EXPECT_EQ(std::string(browser->folderPath), homeFolder + "/");
    browser->readListing();
    EXPECT_EQ(listing(*browser), std::vector<std::string>{"+banks"});
    gui::testing::click(editor.window(), row(0));
    EXPECT_EQ(std::string(browser->folderPath), homeFolder + "/banks/");

    // Up: folder by folder to the root, then the drive list, where it stops.
    browser->goUp();
    EXPECT_EQ(std::string(browser->folderPath), homeFolder + "/");
    std::string expected = homeFolder + "/";
    while (expected != "/")
    {
        browser->goUp();
        expected = expected.substr(0, expected.rfind('/', expected.size() - 2) + 1);
        ASSERT_EQ(std::string(browser->folderPath), expected);
    }
    browser->firstShown = 3;
    browser->goUp();
    EXPECT_STREQ(browser->folderPath, "");
    EXPECT_EQ(browser->firstShown, 3) << "kept from the root";
    browser->goUp();
    EXPECT_STREQ(browser->folderPath, "");
    browser->scrollToTop();
    EXPECT_EQ(browser->firstShown, 0);

    // A path without any separator gets its separator back and nothing else.
    std::strcpy(browser->folderPath, "relative/");
    browser->firstShown = 2;
    browser->goUp();
    EXPECT_STREQ(browser->folderPath, "relative/");
    EXPECT_EQ(browser->firstShown, 2);

    // Without a home folder only the root is a drive.
    unsetenv("HOME");
    char found[4][CBankBrowser::kEntrySize];
    EXPECT_GE(CBankBrowser::listDrives(found, 4), 1);
    EXPECT_STREQ(found[0], ">/");
}

TEST_F(BankBrowserFixture, ClicksWalkIntoFoldersAndPickABankFileAsAKickButton)
{
    makeFolder("tree/inner");
    touch("tree/one.fxb");
    touch("tree/two.fxb");
    show("tree/");
    editor.window().drawAll();
    ASSERT_EQ(browser->entryCount, 3);

    // The heading line and the rows under the tenth do nothing.
    gui::testing::click(editor.window(), CPoint(kPlace.left + 20, kPlace.top + 13));
    gui::testing::click(editor.window(), CPoint(kPlace.left + 20, kPlace.top + 150));
    EXPECT_TRUE(editor.reports.empty());
    EXPECT_EQ(std::string(browser->folderPath), folder + "/tree/");
    // Below the listing: nothing; a right click: nothing.
    gui::testing::click(editor.window(), row(5));
    gui::testing::click(editor.window(), row(1), kRButton);
    EXPECT_TRUE(editor.reports.empty());
    EXPECT_STREQ(browser->pickedPath, "");

    gui::testing::click(editor.window(), row(2));
    EXPECT_EQ(std::string(browser->pickedPath), folder + "/tree/two.fxb");
    ASSERT_EQ(editor.reports.size(), 2u);
    EXPECT_EQ(editor.reports[0].value, 1.0f);
    EXPECT_EQ(editor.reports[1].value, 0.0f);
    EXPECT_EQ(browser->getValue(), 0.0f);
    EXPECT_EQ(automationCount(), 0) << "the browser's tag names no parameter";

    // y 14..19 is the first row.
    gui::testing::click(editor.window(), CPoint(kPlace.left + 20, kPlace.top + 15));
    EXPECT_EQ(std::string(browser->folderPath), folder + "/tree/inner/");
    EXPECT_EQ(editor.reports.size(), 2u);
}

TEST_F(BankBrowserFixture, LongListingsTakeTwoColumnsAndScrollUntilTheLastEntryIsInTheLastRow)
{
    for (int n : {10, 11, 20, 25})
    {
        const std::string sub = "n" + std::to_string(n);
        for (int i = 0; i < n; ++i)
            touch(sub + "-bank" + std::to_string(100 + i) + ".fxb");
        makeFolder(sub);
        for (int i = 0; i < n; ++i)
            std::filesystem::rename(path(sub + "-bank" + std::to_string(100 + i) + ".fxb"),
                                    path(sub + "/bank" + std::to_string(100 + i) + ".fxb"));
        show(sub + "/");
        const gui::PixelBuffer picture = renderKept(*browser, "bank-browser-" + std::to_string(n));
        ASSERT_EQ(browser->entryCount, n);
        const long middle = (kPlace.left + kPlace.right - 1) / 2 - kPlace.left;
        EXPECT_EQ(pixelAt(picture, int(middle), 40) == kDividerColor, n > 10) << n;
        // The entries' ink: one column in size 11 from x 8, or a second column right of the divider.
        const int rightInk = countInk(picture, CRect(middle + 2, 20, 245, 150), kLineColor, kPanelColor);
        EXPECT_EQ(rightInk > 0, n > 10) << n;
        int moves = 0;
        for (int i = 0; i < 10; ++i)
        {
            const int before = browser->firstShown;
            browser->scrollDown();
            moves += browser->firstShown != before;
        }
        EXPECT_EQ(moves, n > 20 ? n - 20 : 0) << n;
        if (n == 25)
        {
            // The last entry is the tenth row of the right column; a click there picks it.
            gui::testing::click(editor.window(), row(9, 1));
            EXPECT_EQ(std::string(browser->pickedPath), folder + "/n25/bank124.fxb");
            renderKept(*browser, "bank-browser-25-scrolled");
            for (int i = 0; i < 7; ++i)
                browser->scrollUp();
            EXPECT_EQ(browser->firstShown, 0);
        }
        browser->scrollToTop();
    }
}

TEST_F(BankBrowserFixture, PathsThatWouldNotFitAreRefusedNotCut)
{
    // A folder whose bank file "ban.fxb" has a full path of 255 characters, "bank.fxb" of 256.
    const size_t room = 255 - (folder.size() + 1 + std::strlen("/ban.fxb"));
    std::string deep;
    while (deep.size() < room)
    {
        if (!deep.empty())
            deep += '/';
        deep += std::string(std::min<size_t>(40, room - deep.size()), 'd');
    }
    makeFolder(deep);
    writeFile(deep + "/ban.fxb", "x");
    writeFile(deep + "/bank.fxb", "x");
    show(deep + "/");
    ASSERT_EQ(listing(*browser), (std::vector<std::string>{"ban", "bank"}));
    gui::testing::click(editor.window(), row(1));
    EXPECT_STREQ(browser->pickedPath, "");
    EXPECT_TRUE(editor.reports.empty());
    gui::testing::click(editor.window(), row(0));
    EXPECT_EQ(std::strlen(browser->pickedPath), 255u);
    EXPECT_EQ(editor.reports.size(), 2u);

    // A folder whose path would pass 1023 characters is not entered.
    std::string longer = "long";
    while ((folder + "/" + longer).size() < 1000)
        longer += "/" + std::string(200, 'l');
    makeFolder(longer + "/" + std::string(60, 'c'));
    show(longer + "/");
    const std::string before = browser->folderPath;
    ASSERT_EQ(browser->entryCount, 1);
    gui::testing::click(editor.window(), row(0));
    EXPECT_EQ(std::string(browser->folderPath), before);

    // A folder name of 255 characters does not fit an entry with its '+': it is not listed.
    makeFolder("names/" + std::string(255, 'n'));
    makeFolder("names/" + std::string(254, 'm'));
    writeFile("names/short.fxb", "x");
    show("names/");
    EXPECT_EQ(listing(*browser), (std::vector<std::string>{"+" + std::string(254, 'm'), "short"}));
}

TEST_F(BankBrowserFixture, TheLoadedBankIsWhiteAndALongFolderPathKeepsItsEndInView)
{
    makeFolder("banks");
    SynthPlugin& p = plugin();
    for (const char* name : {"acid", "Beta"})
    {
        ASSERT_TRUE(p.setPendingFilePath((folder + "/banks/" + name + ".fxb").c_str()));
        p.writeBank();
    }
    ASSERT_TRUE(p.setPendingFilePath((folder + "/banks/acid.fxb").c_str()));
    p.readBank();
    char loaded[256];
    p.copyBankDisplayName(loaded, sizeof loaded);
    ASSERT_STREQ(loaded, "acid");

    show("banks/");
    const gui::PixelBuffer picture = renderKept(*browser, "bank-browser-loaded");
    const CRect acidRow(7, 20, 242, 32), betaRow(7, 33, 242, 45);
    EXPECT_GT(countInk(picture, acidRow, kHighlightColor, kPanelColor), 5);
    EXPECT_EQ(countInk(picture, betaRow, kHighlightColor, kPanelColor), 0);
    EXPECT_GT(countInk(picture, betaRow, kLineColor, kPanelColor), 5);
    // Heading in white, the outline and the panel.
    EXPECT_GT(countInk(picture, CRect(0, 0, 40, 13), kHighlightColor, kPanelColor), 5);
    EXPECT_EQ(pixelAt(picture, 0, 14), kLineColor);
    EXPECT_EQ(pixelAt(picture, 246, 157), kLineColor);
    EXPECT_EQ(pixelAt(picture, 120, 155), kPanelColor);

    // A folder path of 43 characters or more is right-aligned: its end stays visible.
    const CRect pathEnd(200, 0, 247, 12);
    std::strcpy(browser->folderPath, "/short/");
    const gui::PixelBuffer shortPath = renderKept(*browser, "bank-browser-short-path");
    EXPECT_EQ(countInk(shortPath, pathEnd, kLineColor, kPanelColor), 0);
    std::strcpy(browser->folderPath, "/a/rather/long/folder/path/that/runs/far/x/");
    ASSERT_EQ(std::strlen(browser->folderPath), 43u);
    const gui::PixelBuffer longPath = renderKept(*browser, "bank-browser-long-path");
    EXPECT_GT(countInk(longPath, pathEnd, kLineColor, kPanelColor), 5);

    // Outside an editor there is no plug-in and nothing is drawn.
    CBankBrowser alone(CRect(0, 0, 247, 158), nullptr);
    const gui::PixelBuffer nothing = gui::testing::renderView(alone);
    EXPECT_EQ(controlstest::countColour(nothing, CRect(0, 0, 247, 158), kBlackCColor), 247 * 158);
}

TEST(BankDisplayName, AReaderGetsOneWholeNameWhileAnotherThreadLoadsBanks)
{
    auto plugin = testing_support::makePlugin();
    const std::string folder = testing_support::scratchFolder("bank-name-copies");
    const std::string names[2] = {folder + "/" + std::string(120, 'a') + ".fxb",
                                  folder + "/" + std::string(60, 'b') + ".fxb"};
    for (const std::string& name : names)
    {
        ASSERT_TRUE(plugin->setPendingFilePath(name.c_str()));
        plugin->writeBank();
    }
    std::atomic<bool> done{false};
    std::thread loader(
        [&]
        {
            for (int i = 0; i < 40; ++i)
            {
                plugin->setPendingFilePath(names[i % 2].c_str());
                plugin->readBank();
            }
            done = true;
        });
    long copies = 0;
    while (!done)
    {
        char copy[256];
        plugin->copyBankDisplayName(copy, sizeof copy);
        const std::string text = copy;
        ASSERT_TRUE(text.empty() || text == std::string(120, 'a') || text == std::string(60, 'b')) << text;
        ++copies;
    }
    loader.join();
    EXPECT_GT(copies, 0);
    char small[8];
    plugin->copyBankDisplayName(small, sizeof small);
    EXPECT_STREQ(small, "bbbbbbb") << "cut to the caller's buffer";
}
