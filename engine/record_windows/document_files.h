// What the document windows do with the data files: a document is the records whose key 1 begins
// with the document key; its header has line number 0 (N_LINE), its lines 1 and up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

inline constexpr uint8_t kNeighbourFirst = 1, kNeighbourLast = 2, kNeighbourNext = 3,
                         kNeighbourPrevious = 4;

// The fields of the document key: those of key 1 before the line-number field.
std::vector<uint16_t> DocumentKeyFields(uint8_t file);
// The document key of the record buffer: key 1 up to (not including) the line-number field.
std::string DocumentKey(uint8_t file);
// The line number (N_LINE) of the current record.
uint16_t DocumentCurrentLine(uint8_t file);
// Puts the line number into the line-number field (N_LINE) when the file has one.
[[nodiscard]] Status DocumentSetLine(uint8_t file, uint16_t line);
// The header of the document: the record with the key, line number 0, made current; 2 when
// there is none.
[[nodiscard]] Status DocumentFind(uint8_t file, StrRef key);
// The records of the document's lines (line number above 0), in key order, at most `max`.
[[nodiscard]] Status DocumentLineRecords(uint8_t file, StrRef key, uint16_t max,
                                         std::vector<uint32_t>* records);
// The key of the document first, last, next after or previous to `key` (kNeighbour...) in
// key 1, with its first record made current: 0; 2 when there is none.
[[nodiscard]] Status DocumentNeighbour(uint8_t file, StrRef key, uint8_t which, std::string* found);
// The first record whose key `index` begins with `key`, made current: 0; 1 or 2 when none.
[[nodiscard]] Status DocumentFindBy(uint8_t file, uint16_t index, StrRef key);
// Makes a record current (the buffer and its read copy).
[[nodiscard]] Status DocumentRead(uint8_t file, uint32_t record);
// The line record of the document with line number `line` made current; 2 when none.
[[nodiscard]] Status DocumentFindLine(uint8_t file, StrRef key, uint16_t line);
// Saves the record buffer with its relational updates (insert 0x0500, update 0x0700, delete
// 0x0600).
[[nodiscard]] Status DocumentSave(uint8_t file, uint16_t word, StrRef relations);
// Deletes every record whose key 1 begins with the key, with its relational updates.
[[nodiscard]] Status DocumentDeleteAll(uint8_t file, StrRef key, StrRef relations);
// Appends the line log entry of a line record just written ("SVE" over one that existed, else
// "INS") when _TRACE asks for it.
void DocumentLogLine(uint8_t file, bool existed);
// Prints the document of `key` (just saved) with the print document and its settings on the
// device (the user chooses one when it is blank).
[[nodiscard]] Status DocumentPrint(uint8_t file, StrRef key, StrRef device, StrRef document,
                                   StrRef settings);
// The record buffer's bytes (to see whether a record changed on disk since it was read).
std::string DocumentRecordImage(uint8_t file);
// Whether no record's key 1 begins with the key: 0, or 163 reported with the text of the
// positioning status "Repeated Key" and the key when one does. Holds the file's lock from then
// on, so that no other program writes the key before this one saves.
[[nodiscard]] Status DocumentKeyFree(uint8_t file, StrRef key);

}  // namespace engine
