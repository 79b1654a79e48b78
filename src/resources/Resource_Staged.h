// Sections of records with images (sprites, backgrounds) whose pixel blocks
// are inflated on the machine's other cores while the main thread reads on.
//
// What the player sees stays as when every block was inflated where it was
// read: the table gets the same records with the same pixels, and the load
// fails with the error of the first failure in file order, whether that is
// a corrupt pixel block or anything the reading itself meets later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "resources/Resource_Records.h"
#include "resources/Resource_Section.h"
#include "resources/Resource_Table.h"
#include "runner/Support_Workers.h"

// The records of a section, each kept with the jobs that finish it (its
// pixels, what is built from them) until Settle puts them into their table.
// The table thus never holds a record whose pixels are still being written.
template <class T>
class CStagedRecords {
public:
  // `jobs` touch nothing but `resource` and read only the stream's memory,
  // which stays as it is until Settle.
  void Add(int32_t index, std::string name, std::unique_ptr<T> resource, std::vector<CWorkBatch::Job> jobs) {
    jobCount_ += jobs.size();
    records_.push_back(Record{index, std::move(name), std::move(resource), jobCount_});
    for (CWorkBatch::Job& job : jobs) batch_.Add(std::move(job));
  }

  // Waits for every job and puts the records into `table`. A job that
  // raised fails the load at its record, as if it had raised while that
  // record was read: the records before it go into the table, it and those
  // after it do not, and its error is raised.
  void Settle(CResourceTable<T>& table) {
    std::optional<CWorkBatch::Failure> failure = batch_.Wait();
    for (Record& r : records_) {
      if (failure && failure->job < r.jobsEnd) break;
      table.Set(r.index, std::move(r.resource), std::move(r.name));
    }
    records_.clear();
    if (failure) std::rethrow_exception(failure->error);
  }

private:
  struct Record {
    int32_t index;
    std::string name;
    std::unique_ptr<T> resource;
    size_t jobsEnd;  // the number of jobs added up to this record's last
  };
  // Declared before the batch, so that the batch ends its jobs before the
  // records they write into go.
  std::vector<Record> records_;
  size_t jobCount_ = 0;
  CWorkBatch batch_;
};

// Runs a record reader that leaves its images in `pending`. When it fails
// (raises or returns false), the images it read before that point are
// inflated first, here, so that a corrupt block among them is the error
// the load reports.
template <class Read>
bool ReadWithPendingImages(const records::PendingImages& pending, Read read) {
  bool ok = false;
  try {
    ok = read();
  } catch (...) {
    for (const records::PendingPixels& p : pending) records::InflatePixels(p);
    throw;
  }
  if (!ok)
    for (const records::PendingPixels& p : pending) records::InflatePixels(p);
  return ok;
}

// ReadResourceSection for a table of records with images: `read(s, index,
// name, staged)` reads one record and adds it to `staged`. Every failure
// is raised or returned only after the records before it are settled, so
// that the first in file order is the one that counts.
template <class T, class Read>
bool ReadStagedSection(CStream& s, int32_t version, CResourceTable<T>& table, Read read) {
  CStagedRecords<T> staged;
  bool ok = false;
  try {
    ok = ReadResourceSection(
        s, version, [&](CStream& in, int32_t index, const std::string& name) { return read(in, index, name, staged); },
        [&](int32_t count) { table.Resize(count); });
  } catch (...) {
    staged.Settle(table);
    throw;
  }
  staged.Settle(table);
  return ok;
}
