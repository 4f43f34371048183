// One key's order in blocks, against a plain sorted array: the bounds of a search, insertions
// after the equal entries, removals, positions across blocks that split and merge, for a key that
// keeps its values and one that reads them from their records.
#include "engine/data/key_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

// The values of records kept by the test, as the data file would give them.
class Values final : public KeySource {
 public:
  std::string_view KeyOf(uint32_t record) override {
    ++reads;
    return record < values.size() ? std::string_view(values[record]) : std::string_view();
  }
  std::vector<std::string> values;
  uint64_t reads = 0;
};

// The reference: one sorted array of record numbers.
struct Flat {
  std::vector<uint32_t> records;
  Values* values;

  std::string_view Value(uint32_t position) const { return values->values[records[position]]; }
  uint32_t Bound(std::string_view text, int above) const {
    const auto at = std::partition_point(records.begin(), records.end(), [&](uint32_t r) {
      return CompareKeyText(text, values->values[r]) > above;
    });
    return static_cast<uint32_t>(at - records.begin());
  }
  uint32_t Lower(std::string_view text) const { return Bound(text, 0); }
  uint32_t Upper(std::string_view text) const { return Bound(text, -1); }
};

class KeyOrderTest : public ::testing::TestWithParam<uint16_t> {
 protected:
  // A value of the parameter's length; few distinct ones, so that equal runs span blocks.
  std::string NewValue(std::mt19937& random) {
    std::string value = "V" + std::to_string(random() % 700);
    value.resize(GetParam(), '.');
    return value;
  }

  void ExpectSame(KeyOrder& order, const Flat& flat) {
    ASSERT_EQ(order.size(), flat.records.size());
    std::vector<uint32_t> walked;
    order.ForEach([&](uint32_t r) { walked.push_back(r); });
    ASSERT_EQ(walked, flat.records);
    for (uint32_t p = 0; p < flat.records.size(); p += 37) {
      ASSERT_EQ(order.RecordAt(p), flat.records[p]) << p;
      ASSERT_EQ(order.ValueAt(p, values_), flat.Value(p)) << p;
    }
  }

  Values values_;
};

TEST_P(KeyOrderTest, MatchesAPlainSortedArrayThroughInsertionsAndRemovals) {
  std::mt19937 random(GetParam());
  KeyOrder order;
  order.Reset(GetParam());
  EXPECT_EQ(order.keeps_values(), GetParam() <= kKeptValueLength);
  Flat flat{{}, &values_};
  // Loaded in order, as an index file gives them.
  for (uint32_t r = 0; r < 3000; ++r) values_.values.push_back(NewValue(random));
  std::vector<uint32_t> loaded(3000);
  for (uint32_t r = 0; r < loaded.size(); ++r) loaded[r] = r;
  std::stable_sort(loaded.begin(), loaded.end(),
                   [&](uint32_t a, uint32_t b) { return values_.values[a] < values_.values[b]; });
  for (uint32_t r : loaded) order.Append(r, values_.values[r]);
  flat.records = loaded;
  ExpectSame(order, flat);

  for (int step = 0; step < 12000; ++step) {
    const bool insert = flat.records.empty() || random() % 100 < 55;
    if (insert) {
      const uint32_t r = static_cast<uint32_t>(values_.values.size());
      values_.values.push_back(NewValue(random));
      const std::string& value = values_.values[r];
      const uint32_t place = order.UpperBound(value, values_);
      ASSERT_EQ(place, flat.Upper(value)) << "step " << step;
      order.InsertAt(place, r, value, values_);
      flat.records.insert(flat.records.begin() + place, r);
    } else {
      const uint32_t p = static_cast<uint32_t>(random() % flat.records.size());
      order.RemoveAt(p, values_);
      flat.records.erase(flat.records.begin() + p);
    }
    if (step % 500 == 0) ExpectSame(order, flat);
    // A search for a prefix, a value that is there and one past every value.
    for (std::string text : {std::string("V1"), NewValue(random), std::string("W")}) {
      ASSERT_EQ(order.LowerBound(text, values_), flat.Lower(text)) << text;
      ASSERT_EQ(order.UpperBound(text, values_), flat.Upper(text)) << text;
    }
    if (HasFatalFailure()) return;
  }
  ExpectSame(order, flat);
  // Removing everything leaves an empty order that takes entries again.
  while (order.size() > 0) order.RemoveAt(order.size() / 2, values_);
  EXPECT_EQ(order.LowerBound("V", values_), 0u);
  order.InsertAt(0, 7, values_.values[7], values_);
  EXPECT_EQ(order.RecordAt(0), 7u);
}

TEST_P(KeyOrderTest, AWalkFromASearchReadsNoRecord) {
  KeyOrder order;
  order.Reset(GetParam());
  for (uint32_t r = 0; r < 5000; ++r) {
    std::string value = std::to_string(100000 + r);
    value.resize(GetParam(), ' ');
    values_.values.push_back(value);
    order.Append(r, value);
  }
  std::string text = "102000";
  const uint32_t start = order.LowerBound(text, values_);
  ASSERT_EQ(order.RecordAt(start), 2000u);
  values_.reads = 0;
  for (uint32_t p = start; p < start + 1500; ++p) ASSERT_EQ(order.RecordAt(p), p);
  EXPECT_EQ(values_.reads, 0u);
}

INSTANTIATE_TEST_SUITE_P(ValueLengths, KeyOrderTest,
                         ::testing::Values(uint16_t{8}, uint16_t{kKeptValueLength},
                                           uint16_t{kKeptValueLength + 20}));

}  // namespace
}  // namespace engine
