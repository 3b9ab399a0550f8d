// SPDX-License-Identifier: GPL-3.0-or-later
// libmpv's functions as the media device uses them, opened on first use.
// Without libmpv, creating a core fails and the device reports it.

#include <mpv/client.h>

#include "platform/media/on_demand_library.h"

// Defines functions under libmpv's own names and signatures, so code written against its header
// calls these instead of linking to the library. The first call of each function looks up its
// address through mpvLibrary(), which opens the library if nothing has yet, and keeps it in a
// static local; later calls go straight through it. A failed lookup is kept as well: if the
// library or just that one function is missing, the function returns its fallback for the rest of
// the run.
#define MPV_FORWARD(ret, fallback, name, params, args) QUORIN_FORWARD(mpvLibrary(), ret, fallback, name, params, args)

// The fallbacks follow libmpv's own ways of failing: a null handle here, and for the int functions
// a negative error code, so a caller's test for a result below 0 catches a missing library too.
// The void ones pass (void)0 because the macro writes "return fallback;", which a void function
// accepts only with a void expression. mpv_wait_event is the exception: libmpv itself always
// returns an event, but the fallback is null, so a handle from mpv_create must exist before its
// result is dereferenced. Parameters and arguments stand in parentheses so that their commas don't
// split them into further macro arguments.
MPV_FORWARD(mpv_handle*, nullptr, mpv_create, (void), ())
MPV_FORWARD(int, MPV_ERROR_UNINITIALIZED, mpv_initialize, (mpv_handle * ctx), (ctx))
MPV_FORWARD(void, (void)0, mpv_terminate_destroy, (mpv_handle * ctx), (ctx))
MPV_FORWARD(const char*, "libmpv is not available", mpv_error_string, (int error), (error))
MPV_FORWARD(void, (void)0, mpv_free, (void* data), (data))
MPV_FORWARD(void, (void)0, mpv_free_node_contents, (mpv_node * node), (node))
MPV_FORWARD(int, MPV_ERROR_UNINITIALIZED, mpv_command, (mpv_handle * ctx, const char** args), (ctx, args))
MPV_FORWARD(int, MPV_ERROR_UNINITIALIZED, mpv_command_ret, (mpv_handle * ctx, const char** args, mpv_node* result),
            (ctx, args, result))
MPV_FORWARD(int, MPV_ERROR_UNINITIALIZED, mpv_get_property,
            (mpv_handle * ctx, const char* name, mpv_format format, void* data), (ctx, name, format, data))
MPV_FORWARD(int, MPV_ERROR_UNINITIALIZED, mpv_command_async,
            (mpv_handle * ctx, uint64_t reply_userdata, const char** args), (ctx, reply_userdata, args))
MPV_FORWARD(int, MPV_ERROR_UNINITIALIZED, mpv_get_property_async,
            (mpv_handle * ctx, uint64_t reply_userdata, const char* name, mpv_format format),
            (ctx, reply_userdata, name, format))
MPV_FORWARD(int, MPV_ERROR_UNINITIALIZED, mpv_set_property_async,
            (mpv_handle * ctx, uint64_t reply_userdata, const char* name, mpv_format format, void* data),
            (ctx, reply_userdata, name, format, data))
MPV_FORWARD(char*, nullptr, mpv_get_property_string, (mpv_handle * ctx, const char* name), (ctx, name))
MPV_FORWARD(int, MPV_ERROR_UNINITIALIZED, mpv_set_property,
            (mpv_handle * ctx, const char* name, mpv_format format, void* data), (ctx, name, format, data))
MPV_FORWARD(int, MPV_ERROR_UNINITIALIZED, mpv_set_property_string,
            (mpv_handle * ctx, const char* name, const char* data), (ctx, name, data))
MPV_FORWARD(int, MPV_ERROR_UNINITIALIZED, mpv_set_option,
            (mpv_handle * ctx, const char* name, mpv_format format, void* data), (ctx, name, format, data))
MPV_FORWARD(int, MPV_ERROR_UNINITIALIZED, mpv_set_option_string,
            (mpv_handle * ctx, const char* name, const char* data), (ctx, name, data))
MPV_FORWARD(int, MPV_ERROR_UNINITIALIZED, mpv_observe_property,
            (mpv_handle * mpv, uint64_t reply_userdata, const char* name, mpv_format format),
            (mpv, reply_userdata, name, format))
MPV_FORWARD(int, MPV_ERROR_UNINITIALIZED, mpv_hook_add,
            (mpv_handle * ctx, uint64_t reply_userdata, const char* name, int priority),
            (ctx, reply_userdata, name, priority))
MPV_FORWARD(int, MPV_ERROR_UNINITIALIZED, mpv_hook_continue, (mpv_handle * ctx, uint64_t id), (ctx, id))
MPV_FORWARD(void, (void)0, mpv_set_wakeup_callback, (mpv_handle * ctx, void (*cb)(void* d), void* d), (ctx, cb, d))
MPV_FORWARD(mpv_event*, nullptr, mpv_wait_event, (mpv_handle * ctx, double timeout), (ctx, timeout))
