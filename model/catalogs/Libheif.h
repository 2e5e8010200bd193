/*
 * Declares a table of pointers to libheif functions, generated from a single list of names. The
 * list applies whatever macro it is given to each name: here that declares a member, and in load()
 * it looks the symbol up, so the table and its loading cannot drift apart. Code that needs libheif
 * asks shared() for the table, checks it for null and calls through the members. The libheif
 * header supplies the types and signatures; naming a function inside decltype does not evaluate
 * it, so the table itself needs no linking against the library.
 */
#pragma once

#include <libheif/heif.h>

// Every libheif function the program calls.
#define GLIMMET_LIBHEIF_FUNCTIONS(F)                                                                                   \
    F(heif_check_filetype)                                                                                             \
    F(heif_context_alloc)                                                                                              \
    F(heif_context_free)                                                                                               \
    F(heif_context_set_maximum_image_size_limit)                                                                       \
    F(heif_context_read_from_file)                                                                                     \
    F(heif_context_read_from_reader)                                                                                   \
    F(heif_context_get_primary_image_handle)                                                                           \
    F(heif_context_get_encoder_for_format)                                                                             \
    F(heif_context_encode_image)                                                                                       \
    F(heif_context_write)                                                                                              \
    F(heif_image_handle_release)                                                                                       \
    F(heif_image_handle_get_width)                                                                                     \
    F(heif_image_handle_get_height)                                                                                    \
    F(heif_image_handle_get_ispe_width)                                                                                \
    F(heif_image_handle_get_ispe_height)                                                                               \
    F(heif_image_handle_has_alpha_channel)                                                                             \
    F(heif_image_handle_is_premultiplied_alpha)                                                                        \
    F(heif_image_handle_get_raw_color_profile_size)                                                                    \
    F(heif_image_handle_get_raw_color_profile)                                                                         \
    F(heif_decoding_options_alloc)                                                                                     \
    F(heif_decoding_options_free)                                                                                      \
    F(heif_decode_image)                                                                                               \
    F(heif_image_create)                                                                                               \
    F(heif_image_add_plane)                                                                                            \
    F(heif_image_get_plane)                                                                                            \
    F(heif_image_get_plane_readonly)                                                                                   \
    F(heif_image_get_width)                                                                                            \
    F(heif_image_get_height)                                                                                           \
    F(heif_image_release)                                                                                              \
    F(heif_encoder_set_lossy_quality)                                                                                  \
    F(heif_encoder_set_parameter_string)                                                                               \
    F(heif_encoder_release)

// libheif with the HEVC and AV1 codecs below it (x265, libde265, aom, dav1d), opened on
// the first HEIF read or write rather than with the program: a start-up that meets no
// HEIF file never maps them. The members carry libheif's own names.
struct Libheif {
// For heif_context_free this expands to "decltype(&::heif_context_free) heif_context_free =
// nullptr;", a pointer with exactly the signature in the libheif header, so a call with wrong
// arguments fails to compile. The leading :: picks libheif's global function rather than the
// member of the same name. Each pointer is null until load() fills it, which is why a Libheif made
// by hand cannot be called through.
#define GLIMMET_LIBHEIF_MEMBER(name) decltype(&::name) name = nullptr;
    // A further libheif function needs only its name in the list, since both expansions pick it
    // up. Every name is mandatory, though: one that the installed library does not export makes
    // shared() return null and so turns off all HEIF support, not just the feature that wanted it.
    GLIMMET_LIBHEIF_FUNCTIONS(GLIMMET_LIBHEIF_MEMBER)
#undef GLIMMET_LIBHEIF_MEMBER

    // Null when the library or one of its functions is missing; HEIF files then read
    // as files of an unknown format.
    static const Libheif *shared();
};
