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
  std::vector<const char*> nodes;  // files in the render-node folder; {"-"}: no folder at all
  const char* before;              // the variable before the start; nullptr: unset
  const char* after;               // nullptr: still unset
};

TEST(Painting, ProcessorPaintersWhereNoRenderNodeCanBeUsed) {
  const PaintingCase cases[] = {
      {"no GPU folder at all", {"-"}, nullptr, "1"},
      {"an empty GPU folder", {}, nullptr, "1"},
      {"only a display node, no render node", {"card0"}, nullptr, "1"},
      {"a render node", {"card0", "renderD128"}, nullptr, nullptr},
      {"the player's own choice without a GPU", {"-"}, "0", "0"},
      {"the player's own choice with a GPU", {"renderD128"}, "1", "1"},
  };
  for (const PaintingCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_autofree char* dir = g_dir_make_tmp("velmora-dri.XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    std::string folder = std::string(dir) + "/dri";
    bool made = !(c.nodes.size() == 1 && std::string(c.nodes[0]) == "-");
    if (made) {
      ASSERT_EQ(g_mkdir(folder.c_str(), 0700), 0);
      for (const char* node : c.nodes) ASSERT_TRUE(g_file_set_contents((folder + "/" + node).c_str(), "", 0, nullptr));
    }
    {
      ScopedEnv keep(plat::gtk::kCpuPainting, "");
      if (c.before)
        setenv(plat::gtk::kCpuPainting, c.before, 1);
      else
        unsetenv(plat::gtk::kCpuPainting);
      plat::gtk::ChoosePainting(folder.c_str());
      const char* now = getenv(plat::gtk::kCpuPainting);
      if (c.after)
        EXPECT_STREQ(now, c.after);
      else
        EXPECT_EQ(now, nullptr) << now;
    }
    if (made) {
      for (const char* node : c.nodes) g_remove((folder + "/" + node).c_str());
      g_rmdir(folder.c_str());
    }
    g_rmdir(dir);
  }
}

}  // namespace
