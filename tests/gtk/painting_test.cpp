// The engine's painters chosen for the machine: its processor painters where no GPU render node
// can be used, the engine's own choice where one can, and the player's own setting kept.
#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gtk/gtk_backend.h"
#include "support/scoped_env.h"

namespace {

struct PaintingCase {
  const char* name;
  bool folder;                     // whether the render-node folder exists
  std::vector<const char*> nodes;  // the files in it
  const char* before;              // the variable before the start; nullptr: unset
  const char* after;               // nullptr: still unset
};

TEST(Painting, ProcessorPaintersWhereNoRenderNodeCanBeUsed) {
  const PaintingCase cases[] = {
      {"no GPU folder at all", false, {}, nullptr, "1"},
      {"an empty GPU folder", true, {}, nullptr, "1"},
      {"only a display node, no render node", true, {"card0"}, nullptr, "1"},
      {"a render node", true, {"card0", "renderD128"}, nullptr, nullptr},
      {"the player's own choice without a GPU", false, {}, "0", "0"},
      {"the player's own choice with a GPU", true, {"renderD128"}, "1", "1"},
  };
  for (const PaintingCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_autofree char* dir = g_dir_make_tmp("velmora-dri.XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    std::string folder = std::string(dir) + "/dri";
    if (c.folder) {
      ASSERT_EQ(g_mkdir(folder.c_str(), 0700), 0);
      for (const char* node : c.nodes) ASSERT_TRUE(g_file_set_contents((folder + "/" + node).c_str(), "", 0, nullptr));
    }
    {
      ScopedEnv keep(plat::gtk::kCpuPainting, c.before ? c.before : "");  // gives the test's own value back
      if (!c.before) unsetenv(plat::gtk::kCpuPainting);
      plat::gtk::ChoosePainting(folder.c_str());
      const char* now = getenv(plat::gtk::kCpuPainting);
      if (c.after)
        EXPECT_STREQ(now, c.after);
      else
        EXPECT_EQ(now, nullptr) << now;
    }
    if (c.folder) {
      for (const char* node : c.nodes) g_remove((folder + "/" + node).c_str());
      g_rmdir(folder.c_str());
    }
    g_rmdir(dir);
  }
}

}  // namespace
