// The web engine's settings for this program against the fake: set at every normal start,
// written only where they differ, removed by the uninstall mode, and only ever for the running
// program's own file name.
#include "install/browser_features.h"

#include <gtest/gtest.h>

#include "app/quorvel_app.h"
#include "install/self_install.h"
#include "platform/fake/fake.h"

namespace {

using Feature = plat::BrowserFeature;
using Features = std::map<std::pair<Feature, std::u16string>, uint32_t>;

// The keys use lower-case names, the form in which the fake stores them, so they also find values
// set for Client.EXE.
const std::pair<Feature, std::u16string> kOwnMode{Feature::kDocumentMode, u"client.exe"};
const std::pair<Feature, std::u16string> kOwnGpu{Feature::kGpuRendering, u"client.exe"};
const std::pair<Feature, std::u16string> kOtherMode{Feature::kDocumentMode, u"other.exe"};
const std::pair<Feature, std::u16string> kOtherGpu{Feature::kGpuRendering, u"other.exe"};

// Gives each test a fresh fake platform, with no program name carried over from the test before.
class BrowserFeaturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ForgetProgramFileName();
  }
  // A reference to the fake's own map: tests fill it to set up earlier values and read it to see
  // the result.
  static Features& Stored() { return fake::GetState().browserFeatures; }
};

// Each of the two values is judged alone, so an old document mode is rewritten without touching a
// correct gpu value. A name that differs only in letter case counts as the same program and causes
// no write.
TEST_F(BrowserFeaturesTest, WritesOnlyWhatDiffers) {
  const std::string mode = "WriteBrowserFeature document-mode ", gpu = "WriteBrowserFeature gpu-rendering ";
  const struct {
    const char* name;
    const char16_t* program;
    Features before;  // names folded, as the registry compares them
    std::vector<std::string> writes;
  } cases[] = {
      {"first start", u"client.exe", {}, {mode + "client.exe 11001", gpu + "client.exe 1"}},
      {"both already set", u"client.exe", {{kOwnMode, 11001}, {kOwnGpu, 1}}, {}},
      {"an older document mode", u"client.exe", {{kOwnMode, 7000}, {kOwnGpu, 1}}, {mode + "client.exe 11001"}},
      {"drawing with the graphics card turned off", u"client.exe", {{kOwnMode, 11001}, {kOwnGpu, 0}},
       {gpu + "client.exe 1"}},
      {"set under the name in other letter case", u"Client.EXE", {{kOwnMode, 11001}, {kOwnGpu, 1}}, {}},
      {"another program's values only", u"client.exe", {{kOtherMode, 7000}, {kOtherGpu, 0}},
       {mode + "client.exe 11001", gpu + "client.exe 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, not per row, so the calls and values of the previous row are
    // cleared here.
    fake::Reset();
    fake::GetState().programPath = u"C:\\Games\\" + std::u16string(c.program);
    Stored() = c.before;
    SetBrowserFeatures();
    EXPECT_EQ(fake::CallsStartingWith("WriteBrowserFeature"), c.writes);
    // Whatever was stored before, both values must be right afterwards, including in rows that
    // expect no write.
    EXPECT_EQ(Stored().at(kOwnMode), 11001u);
    EXPECT_EQ(Stored().at(kOwnGpu), 1u);
    for (const auto& other : {kOtherMode, kOtherGpu}) {
      auto was = c.before.find(other);
      // Another program's value must be neither added nor removed, and the next line checks that
      // it was not changed.
      EXPECT_EQ(Stored().count(other), was == c.before.end() ? 0u : 1u) << "another program's value";
      if (was != c.before.end()) EXPECT_EQ(Stored().at(other), was->second);
    }
  }
}

// The name is the file's whole name, as the engine looks it up, however long.
TEST_F(BrowserFeaturesTest, TheWholeFileNameNeverANameCutShort) {
  // 60 + 4 = 64 units, and the stored key must hold all of them.
  const std::u16string name = std::u16string(60, u'x') + u".exe";
  fake::GetState().programPath = u"C:\\Games\\" + name;
  SetBrowserFeatures();
  EXPECT_EQ(Stored().size(), 2u);
  EXPECT_EQ(Stored().count({Feature::kDocumentMode, name}), 1u);
  EXPECT_EQ(Stored().count({Feature::kGpuRendering, name}), 1u);

  // Without this the two values just written would still be in the map when it is checked for
  // being empty.
  fake::Reset();
  fake::GetState().programPath = u"";
  SetBrowserFeatures();
  EXPECT_TRUE(Stored().empty()) << "no name, no value (an empty name is the key's default value)";
}

TEST_F(BrowserFeaturesTest, NormalStartSetsThemBeforeTheFirstWindowAndUninstallRemovesThem) {
  // Values of another program are there from the beginning and must come through both runs.
  Stored() = {{kOtherMode, 7000}, {kOtherGpu, 0}};
  {
    CQuorvelApp app;
    app.InitInstance();
    app.ExitInstance();
  }
  EXPECT_EQ(Stored().at(kOwnMode), 11001u);
  EXPECT_EQ(Stored().at(kOwnGpu), 1u);
  const std::vector<std::string>& calls = fake::Calls();
  // Gives the index of the first call with this prefix, or the number of calls if there is none. A
  // start that wrote nothing would therefore fail both comparisons below.
  auto first = [&](const std::string& prefix) {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].compare(0, prefix.size(), prefix) == 0) return i;
    return calls.size();
  };
  EXPECT_LT(first("WriteBrowserFeature"), first("InitCommonControls"));
  EXPECT_LT(first("WriteBrowserFeature"), first("Window.Create"));

  // Only the calls are cleared; the stored values stay, so the second run has something to remove.
  fake::Calls().clear();
  // Selects the uninstall mode for the next run and must be set before the new app object starts.
  fake::GetState().commandLine = u"\"C:\\Games\\client.exe\" /uninst";
  {
    CQuorvelApp app;
    app.InitInstance();
    app.ExitInstance();
  }
  EXPECT_TRUE(fake::CallsStartingWith("WriteBrowserFeature").empty()) << "the uninstall mode sets nothing";
  EXPECT_EQ(fake::CallsStartingWith("RemoveBrowserFeature"),
            (std::vector<std::string>{"RemoveBrowserFeature document-mode client.exe",
                                      "RemoveBrowserFeature gpu-rendering client.exe"}));
  // Comparing the whole map shows both that the program's own values are gone and that the others
  // are unchanged.
  EXPECT_EQ(Stored(), (Features{{kOtherMode, 7000}, {kOtherGpu, 0}}));
}

}  // namespace
