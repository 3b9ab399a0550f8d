// FluidSynth's functions as the MIDI device uses them, opened on first use.
// Without FluidSynth, creating the settings fails and the device reports it.

#include <fluidsynth.h>

#include "platform/on_demand_library.h"

// Ties each forwarder below to the one library handle source, so an entry gives only what differs.
// `params` and `args` are parenthesised lists, which lets their commas pass as a single macro
// argument. `args` must name the parameters in the same order as `params`, and both must agree
// with the declaration in fluidsynth.h.
#define FLUID_FORWARD(ret, fallback, name, params, args) \
  QUORIN_FORWARD(fluidSynthLibrary(), ret, fallback, name, params, args)

// The second argument is the fallback result, chosen so that callers take their ordinary failure
// path: nullptr for what creates an object, FLUID_FAILED for calls that report success, and
// `(void)0` where there is no value. Two need care: the player status falls back to
// FLUID_PLAYER_DONE, so a missing player reads as finished rather than playing, and the current
// tick falls back to FLUID_FAILED, which is -1 and not a position.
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
FLUID_FORWARD(fluid_audio_driver_t*, nullptr, new_fluid_audio_driver,
              (fluid_settings_t * settings, fluid_synth_t* synth), (settings, synth))
FLUID_FORWARD(void, (void)0, delete_fluid_audio_driver, (fluid_audio_driver_t * driver), (driver))
FLUID_FORWARD(fluid_player_t*, nullptr, new_fluid_player, (fluid_synth_t * synth), (synth))
FLUID_FORWARD(void, (void)0, delete_fluid_player, (fluid_player_t * player), (player))
FLUID_FORWARD(int, FLUID_FAILED, fluid_player_add_mem, (fluid_player_t * player, const void* buffer, size_t len),
              (player, buffer, len))
FLUID_FORWARD(int, FLUID_FAILED, fluid_player_play, (fluid_player_t * player), (player))
FLUID_FORWARD(int, FLUID_FAILED, fluid_player_stop, (fluid_player_t * player), (player))
FLUID_FORWARD(int, FLUID_FAILED, fluid_player_seek, (fluid_player_t * player, int ticks), (player, ticks))
FLUID_FORWARD(int, FLUID_FAILED, fluid_player_get_current_tick, (fluid_player_t * player), (player))
FLUID_FORWARD(int, FLUID_PLAYER_DONE, fluid_player_get_status, (fluid_player_t * player), (player))
FLUID_FORWARD(fluid_log_function_t, nullptr, fluid_set_log_function,
              (int level, fluid_log_function_t fun, void* data), (level, fun, data))
