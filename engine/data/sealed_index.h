// Keeping an open file's index seal true (index_seal.h): marked "changing" before this copy first
// writes the data file, written clean when the index is saved while it describes the data
// exactly, and trusted by an open that finds it clean and agreeing with the data file.
#pragma once

#include "engine/core/file_system.h"
#include "engine/core/status.h"
#include "engine/data/record_file.h"
#include "engine/data/record_index.h"

namespace engine {

// Makes sure the index file's seal says "changing", with a generation this copy wrote, before the
// data file is written; durable when it said clean. A seal written by another copy since this one
// last looked means the in-memory index may not describe the data any more. 130 (with the index
// path) when the mark could not be written: the data must not change then.
[[nodiscard]] Status MarkIndexChanging(OpenRecordFile* of);

// Saves the index with its seal: clean when `may_be_clean` (no change under way, the data file
// durable and locked against writers) and the index still describes the data exactly, else
// "changing". Nothing is written when the index is unchanged and its seal needs no new state.
[[nodiscard]] Status SaveSealedIndex(OpenRecordFile* of, bool may_be_clean);

// Builds the in-memory index from the seal of `index_file` when the seal is clean and agrees with
// the data file of `size` bytes: true then, and the data file need not be read.
bool LoadTrustedIndex(OpenRecordFile* of, File* index_file, const FlatIndex& flat, uint64_t size);

// Whether the seal on disk is still the clean one `of` loaded its index from, naming the data file
// as `data` describes it now.
bool SealStillClean(const OpenRecordFile& of, const FileInfo& data);

}  // namespace engine
