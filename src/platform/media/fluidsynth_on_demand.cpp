// SPDX-License-Identifier: GPL-3.0-or-later
// FluidSynth's functions as the MIDI device uses them, opened on first use.
// Without FluidSynth, creating the settings fails and the device reports it.

#include <fluidsynth.h>

#include "platform/media/on_demand_library.h"

// Defines the FluidSynth entry points the MIDI device calls as forwarders, each bound to the
// library that fluidSynthLibrary() gives. The fallback is the result when FluidSynth cannot be
// had, so callers meet an ordinary failure value and need no separate check for the library. Both
// params and args come wrapped in parentheses, since their commas would otherwise split them into
// further macro arguments, and args names the parameters in the order params declares them.
#define FLUID_FORWARD(ret, fallback, name, params, args) \
  QUORIN_FORWARD(fluidSynthLibrary(), ret, fallback, name, params, args)

// Fallbacks match what a caller takes for failure: nullptr where a pointer is returned,
// FLUID_FAILED for an int, and (void)0 where there is no result. An int fallback of 0 would equal
// FLUID_OK and read as success. In makeSynth, fluid_set_log_function is called first and its
// result ignored; a nullptr from new_fluid_settings is what ends the attempt, before an option is
// set or a synthesizer made, and ensureSynth then throws the text makeSynth returned.
FLUID_FORWARD(fluid_settings_t*, nullptr, new_fluid_settings, (void), ())
FLUID_FORWARD(void, (void)0, delete_fluid_settings, (fluid_settings_t * settings), (settings))
FLUID_FORWARD(int, FLUID_FAILED, fluid_settings_setint, (fluid_settings_t * settings, const char* name, int val),
              (settings, name, val))
FLUID_FORWARD(int, FLUID_FAILED, fluid_settings_setnum, (fluid_settings_t * settings, const char* name, double val),
              (settings, name, val))
FLUID_FORWARD(int, FLUID_FAILED, fluid_settings_setstr,
              (fluid_settings_t * settings, const char* name, const char* str), (settings, name, str))
FLUID_FORWARD(fluid_synth_t*, nullptr, new_fluid_synth, (fluid_settings_t * settings), (settings))
FLUID_FORWARD(void, (void)0, delete_fluid_synth, (fluid_synth_t * synth), (synth))
FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_sfload, (fluid_synth_t * synth, const char* filename, int reset_presets),
              (synth, filename, reset_presets))
FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_all_notes_off, (fluid_synth_t * synth, int chan), (synth, chan))
FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_all_sounds_off, (fluid_synth_t * synth, int chan), (synth, chan))
FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_system_reset, (fluid_synth_t * synth), (synth))
FLUID_FORWARD(fluid_audio_driver_t*, nullptr, new_fluid_audio_driver2,
              (fluid_settings_t * settings, fluid_audio_func_t func, void* data), (settings, func, data))
FLUID_FORWARD(void, (void)0, delete_fluid_audio_driver, (fluid_audio_driver_t * driver), (driver))
FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_write_float,
              (fluid_synth_t * synth, int len, void* lout, int loff, int lincr, void* rout, int roff, int rincr),
              (synth, len, lout, loff, lincr, rout, roff, rincr))
FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_noteon, (fluid_synth_t * synth, int chan, int key, int vel),
              (synth, chan, key, vel))
FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_noteoff, (fluid_synth_t * synth, int chan, int key), (synth, chan, key))
FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_key_pressure, (fluid_synth_t * synth, int chan, int key, int val),
              (synth, chan, key, val))
FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_cc, (fluid_synth_t * synth, int chan, int ctrl, int val),
              (synth, chan, ctrl, val))
FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_program_change, (fluid_synth_t * synth, int chan, int program),
              (synth, chan, program))
FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_channel_pressure, (fluid_synth_t * synth, int chan, int val),
              (synth, chan, val))
FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_pitch_bend, (fluid_synth_t * synth, int chan, int val),
              (synth, chan, val))
FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_sysex,
              (fluid_synth_t * synth, const char* data, int len, char* response, int* response_len, int* handled,
               int dryrun),
              (synth, data, len, response, response_len, handled, dryrun))
FLUID_FORWARD(fluid_log_function_t, nullptr, fluid_set_log_function,
              (int level, fluid_log_function_t fun, void* data), (level, fun, data))
