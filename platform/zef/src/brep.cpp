/*
 * Supplies the default answers of the boundary representation interfaces and turns a body into a
 * change key. The key starts as a text: a depth-first walk from the body through lumps, shells,
 * faces, loops, coedges and edges down to vertices writes its findings line by line into one
 * string. BodyDataChecksum takes that text once, at construction, and hashes it whenever a key is
 * asked for. Anything that alters the text, including the order in which children are listed,
 * therefore alters the hashed input.
 */
#include "zef/brep.h"
#include "zef/changekey.h"

#include "curve_walk.h"
#include "surface_walk.h"

#include <set>
#include <string>

namespace ZEF {

IBaseData::~IBaseData() = default;
// Answers a different code from the other defaults here. The walk prints the code, so the choice
// is visible in the checksum of a body whose parts keep this default.
DataReturnCodeEnum IBaseData::DataId(UTF8String&, UTF16String&) const {
    return kDataNotAvailable;
}
DataReturnCodeEnum IBaseData::EntityColor(Color&) const {
    return kDataNoObject;
}
IDataResourceManager::~IDataResourceManager() = default;

// The parameters are unnamed because the defaults write nothing: a caller's variable keeps its
// earlier value, and just the return code tells that there is no answer.
DataReturnCodeEnum IBodyData::NumEdges_ex(int&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IBodyData::Edge_ex(int, IEdgeData*&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IBodyData::NumFaces_ex(int&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IBodyData::Face_ex(int, IFaceData*&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IBodyData::BBox_ex(double (&)[3], double (&)[3]) const {
    return kDataNoObject;
}
DataReturnCodeEnum ILumpData::QueryFlag(bool&) const {
    return kDataNoObject;
}
// The walk treats this answer like a count of zero, so a shell that keeps the default adds no wire
// lines.
DataReturnCodeEnum IShellData::WireCount(int&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IShellData::Wire(int, IWireData*&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IShellData::QueryFlag(bool&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IFaceData::QueryFlag(bool&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IFaceData::QuerySecondFlag(bool&) const {
    return kDataNoObject;
}
bool ILoopData::IsOuter() const {
    return false;
}
bool IEdgeData::QueryFlag() const {
    return false;
}
int IEdgeData::EdgeId() const {
    return 0;
}
bool IEdgeData::SetNonMergeable() const {
    return false;
}
int IVertexData::VertexId() const {
    return 0;
}

EditableDataIdToPersistentIdMap::~EditableDataIdToPersistentIdMap() = default;

// Points at the entry held in the map, not at a copy; null means that the id was never entered.
const PersistentIdSetSet* EditableDataIdToPersistentIdMap::Find(const UTF8String& dataId) const {
    const auto it = entries_.find(dataId);
    return it == entries_.end() ? nullptr : &it->second;
}

void EditableDataIdToPersistentIdMap::Add(const UTF8String& dataId,
                                          const PersistentIdSetSet& sets) {
    // The index operator creates an empty entry for a new id. Adding an empty collection therefore
    // still makes Find answer non-null for that id.
    PersistentIdSetSet& held = entries_[dataId];
    for (const PersistentIdSet& set : sets)
        held.Add(set);
}
const EditableDataIdToPersistentIdMap* ISubObjectPersistentIds::PersistentIDsMap() const {
    return nullptr;
}
ISubObjectPersistentIds::~ISubObjectPersistentIds() = default;
int IBrep::BrepType_ex() const {
    return 0;
}

namespace {

// Writes the walk as one line per datum: what was asked, the answer code
// and the values it gave.
class Walk {
public:
    // Keeps a reference, so the string must outlive the walk.
    explicit Walk(UTF8String& out) : out_(out) {}

    // A null body still yields one line, "body: null", so its key is the hash of that text and not
    // of an empty one.
    void Body(const IBodyData* body) {
        if (!body) {
            Line("body", "null");
            return;
        }
        Id("body", body);
        int count = 0;
        const DataReturnCodeEnum rc = body->LumpCount(count);
        Line("lumps", Code(rc, count));
        // The answer code is part of the loop condition: after a failed count no child is
        // requested, whatever the count variable holds.
        for (int i = 0; rc == kDataSuccess && i < count; ++i) {
            ILumpData* lump = nullptr;
            const DataReturnCodeEnum lrc = body->Lump(i, lump);
            Line("lump " + std::to_string(i), std::to_string(lrc));
            if (lrc == kDataSuccess)
                Lump(lump);
        }
    }

private:
    void Lump(const ILumpData* lump) {
        if (!lump)
            return;
        int count = 0;
        const DataReturnCodeEnum rc = lump->ShellCount(count);
        Line("shells", Code(rc, count));
        for (int i = 0; rc == kDataSuccess && i < count; ++i) {
            IShellData* shell = nullptr;
            // A shell that cannot be fetched adds no line of its own, though the count written
            // above still includes it. Lumps and wires differ: their answer codes are written per
            // index.
            if (lump->Shell(i, shell) == kDataSuccess)
                Shell(shell);
        }
    }
    void Shell(const IShellData* shell) {
        if (!shell)
            return;
        int count = 0;
        const DataReturnCodeEnum rc = shell->FaceCount(count);
        Line("faces", Code(rc, count));
        for (int i = 0; rc == kDataSuccess && i < count; ++i) {
            IFaceData* face = nullptr;
            if (shell->Face(i, face) == kDataSuccess)
                Face(face);
        }
        // Only shells that hold wires add lines, so that the key of a body
        // without wires does not depend on how its shells answer none.
        int wires = 0;
        if (shell->WireCount(wires) != kDataSuccess || wires <= 0)
            return;
        Line("wires", Code(kDataSuccess, wires));
        for (int i = 0; i < wires; ++i) {
            IWireData* wire = nullptr;
            const DataReturnCodeEnum wrc = shell->Wire(i, wire);
            Line("wire " + std::to_string(i), std::to_string(wrc));
            if (wrc == kDataSuccess && wire)
                Wire(wire);
        }
    }
    void Wire(const IWireData* wire) {
        Id("wire", wire);
        CoEdges(wire);
    }
    void Face(const IFaceData* face) {
        if (!face)
            return;
        Id("face", face);
        Line("sense", face->Sense() ? "1" : "0");
        // Surface lines go through the same Line function and land between the face's sense and
        // its loops.
        detail::WalkSurface(
            face, [this](const std::string& what, const std::string& value) { Line(what, value); });
        int count = 0;
        const DataReturnCodeEnum rc = face->LoopCount(count);
        Line("loops", Code(rc, count));
        for (int i = 0; rc == kDataSuccess && i < count; ++i) {
            ILoopData* loop = nullptr;
            if (face->Loop(i, loop) == kDataSuccess && loop)
                Loop(loop);
        }
    }
    void Loop(const ILoopData* loop) { CoEdges(loop); }
    // The coedges of a loop or a wire, each with its sense and edge.
    template <class Owner> void CoEdges(const Owner* owner) {
        // Loops and wires share this code because both offer CoEdgeCount and CoEdge. An edge used
        // by two coedges is written out in full both times, since no visited set is kept.
        int count = 0;
        const DataReturnCodeEnum rc = owner->CoEdgeCount(count);
        Line("coedges", Code(rc, count));
        for (int i = 0; rc == kDataSuccess && i < count; ++i) {
            ICoEdgeData* coedge = nullptr;
            if (owner->CoEdge(i, coedge) != kDataSuccess || !coedge)
                continue;
            Line("coedge sense", coedge->Sense() ? "1" : "0");
            IEdgeData* edge = nullptr;
            if (coedge->Edge(edge) == kDataSuccess && edge)
                Edge(edge);
        }
    }
    void Edge(const IEdgeData* edge) {
        Id("edge", edge);
        IVertexData* start = nullptr;
        IVertexData* end = nullptr;
        if (edge->StartVertex(start) == kDataSuccess && start)
            Vertex("start", start);
        if (edge->EndVertex(end) == kDataSuccess && end)
            Vertex("end", end);
        detail::WalkCurve(
            edge, [this](const std::string& what, const std::string& value) { Line(what, value); });
    }
    void Vertex(const char* which, const IVertexData* vertex) {
        // Starting from zero keeps the text repeatable when Point fails without writing: the line
        // then holds the failure code and zeros, not indeterminate values.
        double x = 0.0, y = 0.0, z = 0.0;
        const DataReturnCodeEnum rc = vertex->Point(x, y, z);
        UTF8String point;
        ChangeKeyUtil::Append(point, x, y, z);
        Line(which, std::to_string(rc) + point);
    }
    void Id(const char* what, const IBaseData* data) {
        // Both strings start empty, so a refused id leaves the code followed by blanks. Ids are
        // part of the text, hence two bodies of equal shape but different ids are hashed from
        // different texts.
        UTF8String id;
        UTF16String tag;
        const DataReturnCodeEnum rc = data->DataId(id, tag);
        Line(what, std::to_string(rc) + " " + id + " " + tag.ToUTF8());
    }
    // A failed count is written as "-", which keeps it distinct from a successful count of 0 and
    // keeps a leftover number out of the key.
    static std::string Code(DataReturnCodeEnum rc, int count) {
        return std::to_string(rc) + " " + (rc == kDataSuccess ? std::to_string(count) : "-");
    }
    void Line(const std::string& what, const std::string& value) {
        // Gives lines such as "sense: 1", each closed by a newline so that neighbouring entries
        // cannot run together.
        out_ += what;
        out_ += ": ";
        out_ += value;
        out_ += '\n';
    }

    UTF8String& out_;
};

} // namespace

// The whole walk happens here, so later changes to the body do not reach the key.
BodyDataChecksum::BodyDataChecksum(const IBodyData* body) {
    Walk(walk_).Body(body);
}

void BodyDataChecksum::ToString(UTF8String& key, SnapshotVersionEnum) const {
    // Hashing replaces the string in place, so it works on a copy; the stored walk stays intact
    // and repeated calls hash the same text. The version parameter is unnamed because the key does
    // not depend on it.
    UTF8String hash = walk_;
    ChangeKeyUtil::ToSHA1(hash);
    ChangeKeyUtil::dump_description(key, "BodyData");
    ChangeKeyUtil::Append(key, hash);
}

} // namespace ZEF
