// The file open and save dialogs: a path field over a list of the current folder's sub-folders
// and of its files that match the pattern of the dialog's file type, the type's filter named
// below. Typing a pattern filters the list, a folder (or choosing one, ".." above) goes into it,
// a file name or choosing a file ends the dialog with its path; Esc cancels.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/str_ref.h"

namespace engine {

// Option flags of ChooseFile beyond the kind (the low six bits).
inline constexpr uint16_t kChooseKindMask = 0x3F;
inline constexpr uint16_t kChooseAppPrefix = 0x40;   // the application's prefix in default names
inline constexpr uint16_t kChooseKeepFolder = 0x80;  // the working folder stays as it was

// The filter of a file type: "<display>,<pattern>" pairs, the type's (when it has one) and then
// all files ("Screen Files (*.PAN),*.PAN,All Files (*.*),*.*").
std::string FileTypeFilter(uint16_t kind);
// The default name the dialog starts with: the dictionary or menu file of the application for
// kinds 1 and 6, else the prefix and "*.<extension>"; "??" stands for the prefix without
// kChooseAppPrefix.
std::string DefaultFileName(uint16_t flags);

// Shows the dialog and answers the chosen path (relative to the working folder when the file is
// in it), or the empty text when the user cancelled. An open dialog accepts only files that
// exist. The working folder is never changed.
std::string ChooseFile(bool save, uint16_t flags);

// The folder chooser: the path field, holding `initial` at first, over the list of a folder's
// sub-folders (entering one puts its path in the field). Enter in the field answers what it holds,
// made absolute, a folder that does not exist too (the caller decides); the empty text when the
// user cancelled.
std::string ChooseFolder(StrRef title, const std::string& initial);

}  // namespace engine
