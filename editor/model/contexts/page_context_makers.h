#pragma once
// Installs the makers of the contexts the body opens for blocks (headings, ADDRESS, BLOCKQUOTE,
// PRE, LISTING), lists, NOEDIT and MARQUEE blocks, and for the constructs no element stands for
// here yet (APPLET, MAP, SELECT, TEXTAREA, OBJECT), which are kept as written. The subsystems
// that make their elements install their own makers over these.

void InstallPageContextMakers();
