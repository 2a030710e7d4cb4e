// The picture catalogue the art tools write beside the pictures: "id width height ...", one a
// line. `prefix` goes before the source path (Wine reads it through drive Z:).
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct CatalogueEntry {
  int id, width, height;
};

inline std::vector<CatalogueEntry> ReadCatalogue(const std::string& prefix = "") {
  std::vector<CatalogueEntry> out;
  std::ifstream in(prefix + VELMORA_SOURCE_DIR + "/res/png/catalogue.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    CatalogueEntry e;
    if (fields >> e.id >> e.width >> e.height) out.push_back(e);
  }
  return out;
}
