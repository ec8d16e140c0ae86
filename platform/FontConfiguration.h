#pragma once
// The system's font configuration, read before Qt is there to ask for a font.
//
// fontconfig's own start reads the configuration the user's fonts follow and then every file in
// its folder of configuration templates, for tools that list the configurations one may turn on.
// The templates change no font; reading them is over a third of that start, which a program whose
// window lays out text (a menu bar, a status bar) waits for before its window can show.
//
// Reads the configuration as fontconfig's start would, without the templates, and makes it the
// current one. Where it cannot be read or names no cache folder, nothing is made current, and
// fontconfig's own start (its fallback configuration, its default cache folders and its warnings)
// happens on Qt's first request, as it would have. Only the first call does anything, and only
// before the Qt application exists: after that, Qt may already hold fontconfig's own configuration.
// A program whose window shows before any text is laid out has no need to call it first.
void LoadFontConfiguration();
