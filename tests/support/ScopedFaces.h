#pragma once

#include "DesignedFonts.h"

#include <ostream>

namespace quillery::test {

// The faces that windows made during a test are drawn in: those of the window
// design, as the programs set them up (and the test main does), or none of
// them, as on a machine without the font packages.
enum class Faces { Designed, Missing };

inline void PrintTo(Faces faces, std::ostream* out)
{
    *out << (faces == Faces::Designed ? "Designed" : "Missing");
}

// Takes the designed faces away for its lifetime when `faces` says they are
// missing, and puts them back afterwards.
class ScopedFaces {
public:
    explicit ScopedFaces(Faces faces)
        : m_faces(faces)
    {
        if (m_faces == Faces::Missing)
            removeDesignedFonts();
    }
    ~ScopedFaces()
    {
        if (m_faces == Faces::Missing)
            installDesignedFonts();
    }

    ScopedFaces(const ScopedFaces&) = delete;
    ScopedFaces& operator=(const ScopedFaces&) = delete;

private:
    Faces m_faces;
};

} // namespace quillery::test
