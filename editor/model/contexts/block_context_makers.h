#pragma once
// Installs the makers of the contexts the body opens for blocks (headings, ADDRESS, BLOCKQUOTE,
// PRE, LISTING), lists, and NOEDIT and MARQUEE blocks. Without them those tags are kept as
// written.

void InstallBlockContextMakers();
