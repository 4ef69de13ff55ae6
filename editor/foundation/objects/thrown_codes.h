#pragma once
// The long codes the editor throws, one name each. Command wrappers and the shell catch them
// and show an alert; callers and tests may compare the values, which therefore never change.

// A failure with nothing more to say (a cancelled dialog).
constexpr long kThrownFailure = 0;
// A missing object or a bad state (a list that never had a block, an image file not made).
constexpr long kThrownMissingOrBadState = 1;
// An operation not supported or an index out of range (a null listener, an unreadable image).
constexpr long kThrownUnsupportedOrOutOfRange = 2;
// A URL text beyond its longest length, or an expansion that fills its token array.
constexpr long kThrownURLTooLong = 7000;
// The image folder is missing and cannot be made.
constexpr long kThrownImageFolderUnavailable = 20001;
// A JPEG file that cannot be read, or an image that cannot be written as one.
constexpr long kThrownJpegReadFailed = 0x2328000C;
constexpr long kThrownJpegWriteFailed = 0x2328000D;
// Codes still to come join this list with their throwers: errno values of file operations,
// (9000 << 16) | n for image and PDF operations.
