// The summary of a transfer, from the catalogue's words.
#include "engine/transfer/transfer_summary.h"

#include <string>

#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_file.h"

namespace engine {

namespace {

constexpr uint16_t kMsgCounted = 101;
constexpr uint16_t kMsgWritten = 102;
constexpr uint16_t kMsgRead = 103;
constexpr uint16_t kMsgChanged = 104;
constexpr uint16_t kMsgDeleted = 105;
constexpr uint16_t kMsgRecordWords = 106;  // "record,records"
constexpr uint16_t kMsgRefusedTaken = 107;
constexpr uint16_t kMsgRefusedMissing = 108;
constexpr uint16_t kMsgWrittenCount = 144;
constexpr uint16_t kMsgSkipped = 145;
constexpr uint16_t kMsgTakenAs = 146;

// "1 record", "25 records".
std::string Records(uint32_t n) {
  // Records are the only views the scope has to outlive, so the texts are turned into a
  // std::string before it ends; ListField picks word 1 of message 106 for n == 1 and word 2
  // otherwise, so 0 reads "0 records".
  StrAreaScope scope;
  return std::to_string(n) + " " +
         ToString(StrTrim(ListField(Message(kMsgRecordWords), ',', n == 1 ? 1 : 2), kTrimBoth));
}

// A message of the catalogue with up to three texts in its places.
std::string Formatted(uint16_t message, const std::string& a, const std::string& b = {},
                      const std::string& c = {}) {
  StrAreaScope scope;
  // Room for the message with all three texts put in whole.
  const size_t size = Message(message).len + a.size() + b.size() + c.size();
  return ToString(StrFormat(size, Message(message), {StrView(a), StrView(b), StrView(c)}));
}

// "3 refused, their keys in the file already or repeated: A1, B2, C3 and 4 more".
std::string Refused(const TransferCounts& counts) {
  std::string keys;
  for (const std::string& key : counts.refused_keys) keys += (keys.empty() ? "" : ", ") + key;
  // refused counts every refusal, but NoteRefused keeps only the first kRefusedKeysShown keys: 7
  // refused with 3 keys kept adds " and 4 more".
  const size_t more = counts.refused - counts.refused_keys.size();
  if (more > 0) keys += " and " + std::to_string(more) + " more";
  // Only kKeyNotFound takes the wording of message 108; any other reason takes 107.
  return Formatted(counts.refused_reason == kKeyNotFound ? kMsgRefusedMissing : kMsgRefusedTaken,
                   std::to_string(counts.refused), keys);
}

}  // namespace

void NoteRefused(TransferCounts* counts, Status reason, const std::string& key) {
  ++counts->refused;
  // Overwritten on each refusal, so the last refusal's status picks the summary's wording.
  counts->refused_reason = reason.code();
  // Refusals past the cap are still counted, but their keys are not kept.
  if (counts->refused_keys.size() >= kRefusedKeysShown) return;
  // The key as its fields read: the blanks that pad them inside the key become one.
  std::string shown;
  for (const char c : TrimBlanks(key)) {
    // A blank is kept only after a character that is not blank, and the key is trimmed first: "AB
    // 12 " becomes "AB 12".
    if (c != ' ' || (!shown.empty() && shown.back() != ' ')) shown += c;
  }
  counts->refused_keys.push_back(std::move(shown));
}

std::string TransferSummary(uint16_t mode, const std::string& target,
                            const TransferCounts& counts) {
  std::string caption;
  {
    StrAreaScope scope;
    caption = ToString(FileCaption(counts.file));
  }
  // A blank target falls back on the name the run opened the external file under.
  const std::string external = TrimBlanks(target).empty() ? counts.external : target;
  // Tested first, so a count reads as counted whatever other bits the mode carries.
  if (mode & kTransIndexChk) return Formatted(kMsgCounted, caption, Records(counts.written));
  if ((mode & kTransImport) && (mode & kTransExternFile)) {
    // Every record read was written, refused or skipped: 10 written, 2 refused and 3 skipped make
    // 15 read.
    const uint32_t read = counts.written + counts.refused + counts.skipped;
    std::string text = Formatted(kMsgRead, caption, Records(read), external);
    text += ", " + Formatted(kMsgWrittenCount, std::to_string(counts.written));
    if (counts.skipped > 0) text += ", " + Formatted(kMsgSkipped, std::to_string(counts.skipped));
    if (counts.refused > 0) text += ", " + Refused(counts);
    if (!counts.assumed.empty()) text += "; " + Formatted(kMsgTakenAs, counts.assumed);
    return text;
  }
  // Exports to an external file or SQL, and imports from SQL, name the external side as written
  // to.
  if ((mode & kTransExternFile) || (mode & kTransIsSql)) {
    std::string text = Formatted(kMsgWritten, caption, Records(counts.written), external);
    if (counts.refused > 0) text += ", " + Refused(counts);
    return text;
  }
  // Left are transfers over the data file alone: deleted with DELETING, changed otherwise.
  if (mode & kTransDeleting) return Formatted(kMsgDeleted, caption, Records(counts.written));
  return Formatted(kMsgChanged, caption, Records(counts.written));
}

}  // namespace engine
