#pragma once
// The kernel command codes the table answers, (group << 16) | item.

#include "editor/editing/commands/command_codes.h"

constexpr long kInsertColumnCommand = CommandCode(1007, 1);
constexpr long kDeleteColumnCommand = CommandCode(1007, 2);
constexpr long kInsertRowCommand = CommandCode(1007, 3);
constexpr long kDeleteRowCommand = CommandCode(1007, 4);
constexpr long kJoinCellsCommand = CommandCode(1007, 5);
constexpr long kSplitCellColumnsCommand = CommandCode(1007, 6);
constexpr long kSplitCellRowsCommand = CommandCode(1007, 7);
constexpr long kTableCaptionCommand = CommandCode(1007, 8);
constexpr long kSelectCellCommand = CommandCode(1007, 12);
constexpr long kSelectCellTextCommand = CommandCode(1007, 13);
constexpr long kInsertTableCommand = CommandCode(1004, 11);
constexpr long kCellAttributesCommand = CommandCode(1005, 5);
constexpr long kCellColourCommand = CommandCode(1001, 13);
// From the attributes inspector: the cell type, and attributes to remove.
constexpr long kCellTypeCommand = 2040;
constexpr long kRemoveCellAttributesCommand = 2042;
