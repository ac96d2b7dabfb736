#pragma once

// Connections of unit numbers to the console and to named files, with their
// buffers, the record under construction and the record being read.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "recordio/io.h"

namespace rio {

// A failure of the file layer or of a record; the statement adds its place.
class IoFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t StreamBufferSize = 8192;
inline constexpr std::size_t MaxPathLength = 260;

class Connection {
 public:
  Connection(int fd, std::string name, bool canRead, bool canWrite, bool ownsFd);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  const std::string& name() const { return name_; }
  bool canRead() const { return canRead_; }
  bool canWrite() const { return canWrite_; }
  bool ownsFd() const { return ownsFd_; }
  int fd() const { return fd_; }

  // --- output record ---
  // Writes bytes at the current column, carrying out a pending move.
  void writeAtColumn(std::string_view bytes);
  void skipColumns(int count) { column_ += count; }
  void tabToColumn(int column) { column_ = column - 1; }
  // Ends the record with CR LF and hands it to the stream.
  void endRecord();
  // Hands what the record holds to the stream and leaves the record open.
  void leaveRecordOpen();
  // Called at the end of every output statement: a file is cut at its
  // current position so that nothing of an older content remains after it.
  void finishOutputStatement();

  // --- input record ---
  // Reads the next record; false at the end of the input.
  bool nextRecord();
  // The number of the record last asked for, counted from 1: after the end of
  // the input, the record that was missing.
  std::size_t recordNumber() const { return recordNumber_; }
  std::string_view record() const { return inRecord_; }
  std::size_t& position() { return inPosition_; }

  // Writes out the buffer (and an unfinished record) without closing.
  void flush();
  // Writes out everything and closes the stream. Throws on failure.
  void close();

 private:
  void hand(std::string_view bytes);
  void writeOut(std::string_view bytes);
  bool fillInput();

  int fd_;
  std::string name_;
  bool canRead_;
  bool canWrite_;
  bool ownsFd_;
  bool terminal_;
  bool cutPending_;
  bool closed_ = false;

  std::string outBuffer_;
  std::string outRecord_;
  int handedColumns_ = 0;
  int column_ = 0;

  std::vector<char> inBuffer_;
  std::size_t inStart_ = 0;
  std::size_t inEnd_ = 0;
  bool inputEnded_ = false;
  std::string inRecord_;
  std::size_t inPosition_ = 0;
  std::size_t recordNumber_ = 0;
};

class UnitTable {
 public:
  explicit UnitTable(ConsoleStreams console);
  ~UnitTable();

  // The connection of a unit; a unit never opened is connected to a file
  // named after its number.
  Connection& get(int unit);
  Connection* find(int unit);
  void open(int unit, std::string_view name);
  void close(int unit);
  // Closes every file and writes out the console; the first failure is
  // rethrown after all units were dealt with.
  void closeAll();

 private:
  std::unordered_map<int, Connection> units_;
};

}  // namespace rio
