#pragma once

// Runs report-writing code with unit 2 connected to a temporary file and
// hands back the records it wrote.

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "recordio/io.h"
#include "recordio/unit_numbers.h"

namespace torvela::testing {

inline std::string temporaryReportName() {
  static int counter = 0;
  return "rpt" + std::to_string(getpid()) + "_" + std::to_string(++counter) + ".SAL";
}

// The bytes that `body` writes to unit 2.
inline std::string captureReport(const std::function<void(rio::Io&)>& body) {
  const std::string name = temporaryReportName();
  {
    rio::Io io;
    io.open(ReportUnit, name);
    body(io);
    io.close(ReportUnit);
  }
  std::ifstream in(name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  in.close();
  std::remove(name.c_str());
  return bytes.str();
}

// The records of a report, each without its CR LF; a last record without
// CR LF is kept as it is.
inline std::vector<std::string> splitRecords(const std::string& bytes) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      records.push_back(bytes.substr(start));
      break;
    }
    records.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return records;
}

inline std::vector<std::string> captureRecords(const std::function<void(rio::Io&)>& body) {
  return splitRecords(captureReport(body));
}

}  // namespace torvela::testing
