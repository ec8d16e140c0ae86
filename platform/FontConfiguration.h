#pragma once
// The system's font configuration, read before the toolkit first asks for a font.
//
// The font library's own start reads the configuration the user's fonts follow and then every
// file in its folder of configuration templates, for tools that list the configurations one may
// turn on. The templates change no font; reading them is over a third of the library's start,
// which falls before either program's first window can show.
//
// Reads the configuration as the library's start would, without the templates, and makes it the
// library's current one. Where it cannot be read or names no cache folder, nothing is made current:
// the library's own start (its fallback configuration, its default cache folders and its warnings)
// then happens on the toolkit's first request, as it would have. Call before anything asks the
// library for fonts; only the first call does anything.
void LoadFontConfiguration();
