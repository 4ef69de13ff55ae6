#pragma once
// The user's trash as the desktops keep it: a file or folder goes by one rename into the
// "files" folder of a trash on its own file system, with a ".trashinfo" file in "info" that
// names its old place and the time it went. The home trash ($XDG_DATA_HOME/Trash, else
// ~/.local/share/Trash) takes what lies on its file system; anything else goes to the trash at
// the top of its own file system ("$top/.Trash/$uid" when an administrator made "$top/.Trash"
// sticky, else "$top/.Trash-$uid"). Nothing is ever copied to a trash or deleted for good: where
// no trash can take the item, it stays where it is.

#include <string>

#include "site/Kernel/brevane_api.h"

inline namespace brevane {

struct BREVANE_API TTrashed {
    std::string entry;  // the item's path in the trash's "files" folder
    std::string info;   // its ".trashinfo" file
};

// Moves the file or folder (a symbolic link itself, not what it leads to) to the trash. Answers
// 0, or the error number with why filled in: the item then stays where it was, and no
// ".trashinfo" file is left behind.
BREVANE_API int MoveToTrash(const std::string& path, TTrashed* trashed, std::string* why);

// The trash folder of the home trash.
BREVANE_API std::string HomeTrashFolder();

}  // namespace brevane
