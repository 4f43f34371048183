// The record files against a plain reference: a long random sequence of insertions, updates and
// deletions leaves a data file and an index file that are byte for byte those of the reference,
// which keeps every key as one sorted array and the data file as one string, as the file formats
// describe them. Once through the mapped data file and once through plain reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "data_fixture.h"
#include "engine/core/file_system_faults.h"
#include "engine/data/key_order.h"
#include "engine/data/record_index.h"

namespace engine {
namespace {

using testing::DataFixture;
using testing::DefineTable;

// CODE A6 (key 1, unique), NAME A4 (key 2, few values), a 70-byte NOTE (key 3: too long to be
// kept in memory).
constexpr uint16_t kLength = 80;

class Reference {
 public:
  explicit Reference(std::vector<KeySegments> keys)
      : keys_(std::move(keys)), order_(keys_.size()) {}

  void Insert(const std::string& record) {
    uint32_t slot = static_cast<uint32_t>(data_.size() / kLength);
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
      data_.replace(size_t{slot} * kLength, kLength, record);
    } else {
      data_ += record;
    }
    for (size_t k = 0; k < keys_.size(); ++k) Enter(k, slot);
  }
  void Update(uint32_t slot, const std::string& record) {
    const std::string old = Record(slot);
    data_.replace(size_t{slot} * kLength, kLength, record);
    for (size_t k = 0; k < keys_.size(); ++k) {
      if (KeyOf(k, old) == KeyOf(k, record)) continue;
      Leave(k, slot);
      Enter(k, slot);
    }
  }
  void Delete(uint32_t slot) {
    for (size_t k = 0; k < keys_.size(); ++k) Leave(k, slot);
    data_[size_t{slot} * kLength] = static_cast<char>(kDeletedMark);
    free_.push_back(slot);
  }
  std::string Record(uint32_t slot) const { return data_.substr(size_t{slot} * kLength, kLength); }
  const std::string& data() const { return data_; }
  std::string IndexFile() const {
    std::string bytes;
    auto put = [&](uint32_t n) {
      for (int b = 0; b < 4; ++b) bytes += static_cast<char>(n >> (8 * b));
    };
    put(static_cast<uint32_t>(free_.size()));
    put(static_cast<uint32_t>(order_[0].size()));
    for (uint32_t r : free_) put(r);
    for (const std::vector<uint32_t>& key : order_) {
      for (uint32_t r : key) put(r);
    }
    return bytes;
  }

 private:
  std::string KeyOf(size_t k, const std::string& record) const {
    std::string value;
    ExtractKey(keys_[k], record.data(), kLength, &value);
    return value;
  }
  // After the entries whose value is not greater: the place of a new entry.
  void Enter(size_t k, uint32_t slot) {
    const std::string value = KeyOf(k, Record(slot));
    std::vector<uint32_t>& key = order_[k];
    const auto place =
        std::upper_bound(key.begin(), key.end(), value, [&](const std::string& v, uint32_t r) {
          return CompareKeyText(v, KeyOf(k, Record(r))) < 0;
        });
    key.insert(place, slot);
  }
  void Leave(size_t k, uint32_t slot) {
    std::vector<uint32_t>& key = order_[k];
    key.erase(std::find(key.begin(), key.end(), slot));
  }

  std::vector<KeySegments> keys_;
  std::string data_;
  std::vector<uint32_t> free_;
  std::vector<std::vector<uint32_t>> order_;
};

class RecordOracleTest : public DataFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    DefineTable("items", {{"CODE", 6, 'A'}, {"NAME", 4, 'A'}, {"NOTE", 70, 'A'}},
                {{0, 6}, {6, 4}, {10, 70}});
    if (!GetParam()) SetFileSystem(&unmapped_);
  }
  void TearDown() override {
    DataFixture::TearDown();
    SetFileSystem(nullptr);
  }

  static std::string Record(int code, std::mt19937& random) {
    char head[16];
    std::snprintf(head, sizeof head, "%06d", code);
    std::string record = head;
    record += "N" + std::to_string(random() % 9) + "  ";
    record.resize(10, ' ');
    record += std::string(60, 'x') + std::to_string(random() % 13);
    record.resize(kLength, ' ');
    return record;
  }

  // Files handed out without a mapping: every record is read.
  FaultFileSystem unmapped_{PlatformFileSystem()};
};

TEST_P(RecordOracleTest, ARandomSequenceLeavesTheFilesTheReferenceDescribes) {
  Reference reference({KeySegmentsOf(1, 1), KeySegmentsOf(1, 2), KeySegmentsOf(1, 3)});
  std::mt19937 random(GetParam() ? 7 : 11);
  std::vector<int> live;  // codes
  std::vector<uint32_t> slot_of(100000, kNoRecord);
  int next_code = 0;
  ASSERT_EQ(FileOpen(1, 0), kOk);
  for (int step = 0; step < 14000; ++step) {
    if (step == 7000) {
      // The index goes through its file and back.
      ASSERT_EQ(FileClose(1), kOk);
      ASSERT_EQ(FileOpen(1, 0), kOk);
    }
    const uint32_t choice = random() % 100;
    if (live.empty() || choice < 50) {
      const int code = next_code++;
      const std::string record = Record(code, random);
      ASSERT_LE(Insert(1, record), kRepeatedKey) << step;
      slot_of[code] = CurrentRecordNumber(1);
      reference.Insert(record);
      live.push_back(code);
      continue;
    }
    const size_t at = random() % live.size();
    const int code = live[at];
    char text[16];
    std::snprintf(text, sizeof text, "%06d", code);
    ASSERT_EQ(Find(1, 1, text), kFound) << step;
    ASSERT_EQ(CurrentRecordNumber(1), slot_of[code]);
    if (choice < 80) {
      const std::string record = Record(code, random);
      Put(1, record);
      ASSERT_EQ(RecordUpdate(1), kFound) << step;
      reference.Update(slot_of[code], record);
    } else {
      ASSERT_EQ(RecordDelete(1, 0), kOk) << step;
      reference.Delete(slot_of[code]);
      live[at] = live.back();
      live.pop_back();
    }
  }
  ASSERT_EQ(FileClose(1), kOk);
  EXPECT_TRUE(folder().Read("items.FD") == reference.data()) << "the data files differ";
  EXPECT_TRUE(testing::IndexNumbers(folder().Read("items.DIR"), 3) == reference.IndexFile())
      << "the index files differ";
}

INSTANTIATE_TEST_SUITE_P(MappedAndRead, RecordOracleTest, ::testing::Bool());

}  // namespace
}  // namespace engine
