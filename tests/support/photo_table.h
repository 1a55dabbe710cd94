// The table of tests/photo_dates.txt: the date each test picture or video
// was taken, as both platforms' end-to-end tests expect it.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qarn::testing {

struct PhotoRow {
  std::string name;
  bool taken = false;  // false: the file goes by its modification date
  int year = 2023;     // the date it is keyed by
  int month = 8;
  int day = 20;
};

/// The rows of the table in the folder tests/support/make_photos.sh made,
/// with the Windows column where `windows` and a row has one.
inline std::vector<PhotoRow> ReadPhotoTable(const std::filesystem::path& file, bool windows) {
  std::vector<PhotoRow> rows;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string linux;
    std::string other;
    PhotoRow row;
    words >> row.name >> linux >> other;
    const std::string& date = windows && !other.empty() ? other : linux;
    if (date != "modified") {
      row.taken = true;
      row.year = std::stoi(date.substr(0, 4));
      row.month = std::stoi(date.substr(5, 2));
      row.day = std::stoi(date.substr(8, 2));
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace qarn::testing
