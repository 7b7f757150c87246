#pragma once

/** Looks up one of the program's embedded resources by its identifier name (the file name
    with its dot turned into an underscore, e.g. "noise_wav").

    The name is reduced to a 32-bit hash and the hash alone selects the resource, so a name
    that shares a hash with a resource name finds that resource. Returns the bytes and sets
    size, or returns nullptr and sets size to 0 when the name is null, empty, unknown or names
    a resource that this build does not carry. */
const char* getEmbeddedResource (const char* name, int& size);

/** The hash that selects a resource: h = 31 * h + byte, bytes taken as signed, wrapping. */
constexpr unsigned int hashEmbeddedResourceName (const char* name)
{
    unsigned int h = 0;

    if (name != nullptr)
        for (; *name != 0; ++name)
            h = 31u * h + (unsigned int) (int) (signed char) *name;

    return h;
}

/** The names of every resource that the program knows, in a fixed order. */
const char* const* getEmbeddedResourceNames (int& count);
