/*
 * Walks a body top down, from lumps through shells, wires, faces and loops to coedges, edges and
 * vertices, and adds what it meets to a BrepRead: tallies by kind of entity and a running 64-bit
 * digest of the values read. ReadBody starts a fresh Reader for one body; surfaces are told apart
 * by casts, curves by visitor callbacks. Return codes enter the digest too, so a failed query is
 * recorded and ends at most the level it occurred in. The digest depends on order: moving, adding
 * or dropping a query can change it for an unchanged model.
 */
#include "brep_read.h"

#include "zef/brep.h"
#include "zef/curve.h"
#include "zef/surface.h"

#include <cstring>
#include <unordered_set>

namespace zefhost {

BrepRead& BrepRead::operator+=(const BrepRead& o) {
    bodies += o.bodies;
    lumps += o.lumps;
    shells += o.shells;
    wires += o.wires;
    faces += o.faces;
    surfaces += o.surfaces;
    loops += o.loops;
    coedges += o.coedges;
    edges += o.edges;
    curves += o.curves;
    vertices += o.vertices;
    // Multiplication binds tighter than xor, so only the left digest is scrambled and the order of
    // merging matters. Left 1 and right 5 give 0x9E3779B97F4A7C15 ^ 5 = 0x9E3779B97F4A7C10;
    // swapped, the result differs. A left digest of 0 just takes over o.digest.
    digest = digest * 0x9E3779B97F4A7C15ull ^ o.digest;
    return *this;
}

namespace {

using ZEF::DataReturnCodeEnum;
using ZEF::kDataSuccess;

// Writes straight into the caller's BrepRead, which must outlive the Reader. The sets of seen ids
// last as long as the Reader, so edges and vertices are counted once per Reader.
class Reader : public ZEF::CurveDataVisitor {
public:
    explicit Reader(BrepRead& read) : read_(read) {}
    using ZEF::CurveDataVisitor::Visit;

    void Body(const ZEF::IBodyData& body) {
        ++read_.bodies;
        Id(body);
        int count = 0;
        // A failed count ends this level only: the body stays counted and its id stays in the
        // digest. The levels below follow the same pattern.
        if (!Ok(body.LumpCount(count)))
            return;
        for (int i = 0; i < count; ++i) {
            ZEF::ILumpData* lump = nullptr;
            // A lump that fails or comes back null is not counted, but its return code has already
            // been folded by Ok.
            if (Ok(body.Lump(i, lump)) && lump)
                Lump(*lump);
        }
    }

private:
    void Lump(const ZEF::ILumpData& lump) {
        ++read_.lumps;
        int count = 0;
        if (!Ok(lump.ShellCount(count)))
            return;
        for (int i = 0; i < count; ++i) {
            ZEF::IShellData* shell = nullptr;
            if (Ok(lump.Shell(i, shell)) && shell)
                Shell(*shell);
        }
    }

    void Shell(const ZEF::IShellData& shell) {
        ++read_.shells;
        int count = 0;
        // A failed wire count does not keep the faces from being read. The count variable is
        // reused for them, and is used there only once FaceCount has succeeded.
        if (Ok(shell.WireCount(count)))
            for (int i = 0; i < count; ++i) {
                ZEF::IWireData* wire = nullptr;
                if (Ok(shell.Wire(i, wire)) && wire) {
                    ++read_.wires;
                    Id(*wire);
                    CoEdges(*wire);
                }
            }
        if (!Ok(shell.FaceCount(count)))
            return;
        for (int i = 0; i < count; ++i) {
            ZEF::IFaceData* face = nullptr;
            if (Ok(shell.Face(i, face)) && face)
                Face(*face);
        }
    }

    void Face(const ZEF::IFaceData& face) {
        ++read_.faces;
        Id(face);
        Fold(face.Sense());
        ZEF::Color color;
        if (Ok(face.EntityColor(color)))
            Fold(color.FractionRed(), color.FractionGreen(), color.FractionBlue());
        // Surfaces are not tracked by id as edges are: two faces handing out the same surface add
        // 2 to surfaces and fold its data twice.
        ZEF::ISurfaceData* surface = nullptr;
        if (Ok(face.Surface(surface)) && surface)
            Surface(*surface);
        int count = 0;
        if (!Ok(face.LoopCount(count)))
            return;
        for (int i = 0; i < count; ++i) {
            ZEF::ILoopData* loop = nullptr;
            if (Ok(face.Loop(i, loop)) && loop)
                Loop(*loop);
        }
    }

    void Loop(const ZEF::ILoopData& loop) {
        ++read_.loops;
        Fold(loop.IsOuter());
        CoEdges(loop);
    }

    // The coedges of a loop or of a wire (which bound no face), each with
    // its edge.
    template <class Owner> void CoEdges(const Owner& owner) {
        int count = 0;
        if (!Ok(owner.CoEdgeCount(count)))
            return;
        for (int i = 0; i < count; ++i) {
            ZEF::ICoEdgeData* coedge = nullptr;
            if (!Ok(owner.CoEdge(i, coedge)) || !coedge)
                continue;
            ++read_.coedges;
            Fold(coedge->Sense());
            ZEF::IEdgeData* edge = nullptr;
            if (Ok(coedge->Edge(edge)) && edge)
                Edge(*edge);
        }
    }

    // An edge met again through its second coedge is known by its id.
    void Edge(const ZEF::IEdgeData& edge) {
        const int id = edge.EdgeId();
        // Folded before the set test, so a repeat visit still marks the digest. An edge with id 7
        // reached through two coedges adds 2 to coedges but 1 to edges, and folds 7 twice, while
        // its own data is read once. This relies on ids being unique among the edges of a body.
        Fold(id);
        if (!edges_.insert(id).second)
            return;
        ++read_.edges;
        Id(edge);
        Fold(edge.QueryFlag());
        ZEF::IVertexData* vertex = nullptr;
        if (Ok(edge.StartVertex(vertex)) && vertex)
            Vertex(*vertex);
        // If the edge ends at the vertex it starts from, this folds the vertex id again and goes
        // no further, so vertices rises by at most one.
        if (Ok(edge.EndVertex(vertex)) && vertex)
            Vertex(*vertex);
        ZEF::ICurveData* curve = nullptr;
        if (Ok(edge.Curve(curve)) && curve) {
            // The caller counts the curve, not Curve itself, because Curve also reads the geometry
            // inside an intersection curve, which must not add to the tally.
            ++read_.curves;
            Curve(*curve);
        }
    }

    void Vertex(const ZEF::IVertexData& vertex) {
        const int id = vertex.VertexId();
        Fold(id);
        // Vertices have a set of their own, so a vertex and an edge may carry the same number
        // without hiding each other.
        if (!vertices_.insert(id).second)
            return;
        ++read_.vertices;
        Id(vertex);
        double x = 0.0, y = 0.0, z = 0.0;
        if (Ok(vertex.Point(x, y, z)))
            Fold(x, y, z);
    }

    // ---- Surfaces --------------------------------------------------------
    void Surface(const ZEF::ISurfaceData& surface) {
        ++read_.surfaces;
        Fold(surface.SurfaceId());
        // The id is reached through a run-time cast; a surface that does not offer IBaseData
        // simply folds no id here.
        if (const auto* data = dynamic_cast<const ZEF::IBaseData*>(&surface))
            Id(*data);
        ZEF::ParameterBox box;
        if (Ok(surface.ParameterRange(box)))
            Fold(box.U().Low(), box.U().High(), box.V().Low(), box.V().High());
        bool u = false, v = false;
        if (Ok(surface.IsClosed(u, v)))
            Fold(u, v);
        if (Ok(surface.IsPeriodic(u, v)))
            Fold(u, v);
        // The first matching interface wins. A surface matching none of them contributes only the
        // common values above.
        if (const auto* plane = dynamic_cast<const ZEF::IPlaneData*>(&surface)) {
            Point(*plane, &ZEF::IPlaneData::Origin);
            Point(*plane, &ZEF::IPlaneData::Normal);
        } else if (const auto* cone = dynamic_cast<const ZEF::IConeData*>(&surface)) {
            Point(*cone, &ZEF::IConeData::Center);
            Point(*cone, &ZEF::IConeData::Axis);
            Point(*cone, &ZEF::IConeData::MajorAxis);
            Number(*cone, &ZEF::IConeData::RadiusRatio);
            Number(*cone, &ZEF::IConeData::HalfAngle);
        } else if (const auto* sphere = dynamic_cast<const ZEF::ISphereData*>(&surface)) {
            Number(*sphere, &ZEF::ISphereData::Radius);
            Point(*sphere, &ZEF::ISphereData::Center);
        } else if (const auto* torus = dynamic_cast<const ZEF::ITorusData*>(&surface)) {
            Point(*torus, &ZEF::ITorusData::Center);
            Point(*torus, &ZEF::ITorusData::Axis);
            Number(*torus, &ZEF::ITorusData::MajorRadius);
            Number(*torus, &ZEF::ITorusData::MinorRadius);
        } else if (const auto* nurbs = dynamic_cast<const ZEF::INurbsSurfaceData*>(&surface)) {
            NurbsSurface(*nurbs);
        } else if (const auto* ruled = dynamic_cast<const ZEF::IRuledSurfaceData*>(&surface)) {
            ZEF::ICurveData* curve = nullptr;
            Fold(ruled->FirstCurveFlag(), ruled->SecondCurveFlag());
            for (bool second : {false, true})
                if (Ok(second ? ruled->SecondCurve(curve) : ruled->FirstCurve(curve)) && curve) {
                    ++read_.curves;
                    Curve(*curve);
                }
        }
    }

    void NurbsSurface(const ZEF::INurbsSurfaceData& s) {
        int du = 0, dv = 0, ku = 0, kv = 0, nu = 0, nv = 0;
        bool rational = false;
        std::int64_t form = 0, flags = 0;
        // Evaluation stops at the first failure, so later counts are not asked for and their codes
        // are not folded. All six are needed before any knot or control point is read.
        if (!Ok(s.UDegree(du)) || !Ok(s.VDegree(dv)) || !Ok(s.UKnotCount(ku)) ||
            !Ok(s.VKnotCount(kv)) || !Ok(s.UControlPointCount(nu)) || !Ok(s.VControlPointCount(nv)))
            return;
        Fold(du, dv, ku, kv, nu, nv);
        if (Ok(s.IsRational(rational)))
            Fold(rational);
        if (Ok(s.SurfaceForm(form)))
            Fold(form);
        if (Ok(s.SurfaceFlags(flags)))
            Fold(flags);
        double knot = 0.0;
        for (int i = 0; i < ku; ++i)
            if (Ok(s.UKnot(i, knot)))
                Fold(knot);
        for (int i = 0; i < kv; ++i)
            if (Ok(s.VKnot(i, knot)))
                Fold(knot);
        double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
        // V runs fastest: with nu = 2 and nv = 3 the order is (0,0), (0,1), (0,2), (1,0), (1,1),
        // (1,2). Swapping the loops would change the digest.
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j)
                if (Ok(s.ControlPoint(i, j, x, y, z, w)))
                    Fold(x, y, z, w);
    }

    // ---- Curves ------------------------------------------------------------
    // A curve and what it hands out (an intersection curve, its geometry).
    void Curve(const ZEF::ICurveData& curve) {
        ZEF::Interval range;
        if (Ok(curve.ParameterRange(range)))
            Fold(range.Low(), range.High());
        bool flag = false;
        if (Ok(curve.IsClosed(flag)))
            Fold(flag);
        if (Ok(curve.IsPeriodic(flag)))
            Fold(flag);
        if (const auto* data = dynamic_cast<const ZEF::IBaseData*>(&curve))
            Id(*data);
        // Control returns through the Visit overload for the curve's kind, which folds the values
        // particular to it.
        curve.AcceptVisitor(*this);
    }

    void Visit(const ZEF::IIntCurveData& curve) override {
        double a = 0.0, b = 0.0;
        bool f = false, g = false;
        if (Ok(curve.ParameterPair(a, b)))
            Fold(a, b);
        Fold(curve.FirstOwningSurfaceId(), curve.SecondOwningSurfaceId());
        if (Ok(curve.FlagPair(f, g)))
            Fold(f, g);
        if (Ok(curve.ExtraValue(a)))
            Fold(a);
        if (Ok(curve.ExtraFlag(f)))
            Fold(f);
        Fold(curve.PlainFlagA(), curve.PlainFlagB());
        // The geometry the intersection curve hands out, read as a curve of
        // its own (an intersection curve inside another is not followed).
        ZEF::ICurveData* geometry = nullptr;
        // Refusing another intersection curve limits the recursion to one extra level, even if two
        // such curves hand out each other.
        if (Ok(curve.Curve(geometry)) && geometry && geometry != &curve &&
            !dynamic_cast<const ZEF::IIntCurveData*>(geometry))
            Curve(*geometry);
    }
    void Visit(const ZEF::IEllipseData& curve) override {
        Point(curve, &ZEF::IEllipseData::Center);
        Point(curve, &ZEF::IEllipseData::Normal);
        Point(curve, &ZEF::IEllipseData::MajorAxis);
        Number(curve, &ZEF::IEllipseData::RadiusRatio);
    }
    void Visit(const ZEF::INurbsCurveData& curve) override {
        int degree = 0, knots = 0, points = 0;
        bool rational = false;
        if (!Ok(curve.Degree(degree)) || !Ok(curve.KnotCount(knots)) ||
            !Ok(curve.ControlPointCount(points)))
            return;
        Fold(degree, knots, points);
        if (Ok(curve.IsRational(rational)))
            Fold(rational);
        double v = 0.0, x = 0.0, y = 0.0, z = 0.0, w = 0.0;
        for (int i = 0; i < knots; ++i)
            if (Ok(curve.Knot(i, v)))
                Fold(v);
        for (int i = 0; i < points; ++i)
            if (Ok(curve.ControlPoint(i, x, y, z, w)))
                Fold(x, y, z, w);
        Number(curve, &ZEF::INurbsCurveData::ExtraValueA);
        Number(curve, &ZEF::INurbsCurveData::ExtraValueB);
    }
    void Visit(const ZEF::IPolyLineData& curve) override {
        bool flag = false;
        int count = 0;
        if (Ok(curve.PolyLineFlag(flag)))
            Fold(flag);
        if (!Ok(curve.PointCount(count)))
            return;
        double x = 0.0, y = 0.0, z = 0.0;
        // Points and directions are folded in turn, point 0, direction 0, point 1 and so on; a
        // failure of one does not skip the other.
        for (int i = 0; i < count; ++i) {
            if (Ok(curve.Point(i, x, y, z)))
                Fold(x, y, z);
            if (Ok(curve.Direction(i, x, y, z)))
                Fold(x, y, z);
        }
    }

    // ---- Values --------------------------------------------------------------
    void Id(const ZEF::IBaseData& data) {
        // id_ and tag_ are reused as output buffers from call to call, so they are read only after
        // success.
        if (!Ok(data.DataId(id_, tag_)))
            return;
        // The length goes first to mark where the id ends: "ab" folds 2, 97, 98. Of the tag, only
        // the length is folded.
        Fold(id_.size());
        // Plain char may be signed or not depending on the platform. The cast makes byte 0xC3 fold
        // as 195 everywhere, never as -61.
        for (char c : id_)
            Fold(static_cast<unsigned char>(c));
        Fold(tag_.size());
    }
    // A point or a number the data answers through one of its operations.
    template <class T>
    void Point(const T& data, DataReturnCodeEnum (T::*get)(double&, double&, double&) const) {
        double x = 0.0, y = 0.0, z = 0.0;
        if (Ok((data.*get)(x, y, z)))
            Fold(x, y, z);
    }
    // T is deduced from both arguments, so the operation must be declared in the passed interface
    // itself, not inherited from a base.
    template <class T> void Number(const T& data, DataReturnCodeEnum (T::*get)(double&) const) {
        double value = 0.0;
        if (Ok((data.*get)(value)))
            Fold(value);
    }
    // Folds the code before testing it, so call it exactly once per query; a second call on the
    // same code would alter the digest.
    bool Ok(DataReturnCodeEnum rc) {
        Fold(static_cast<std::int64_t>(rc));
        return rc == kDataSuccess;
    }

    // Xor and multiplication by an odd number are both reversible modulo 2^64, so different bits
    // folded into the same digest give different results. From digest 0, folding 1 gives
    // 0x100000001B3.
    void FoldOne(std::uint64_t bits) { read_.digest = (read_.digest ^ bits) * 0x100000001B3ull; }
    void FoldOne(double value) {
        std::uint64_t bits = 0;
        // Copies the bit pattern, since a numeric conversion would turn both 0.25 and 0.75 into 0.
        // As a result 0.0 and -0.0 fold differently.
        std::memcpy(&bits, &value, sizeof bits);
        FoldOne(bits);
    }
    void FoldOne(bool value) { FoldOne(std::uint64_t{value}); }
    void FoldOne(int value) {
        // Widening with the sign first makes an int of -1 fold as 64 one bits, the same as a
        // 64-bit -1.
        FoldOne(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
    }
    void FoldOne(std::uint32_t value) { FoldOne(std::uint64_t{value}); }
    void FoldOne(std::int64_t value) { FoldOne(static_cast<std::uint64_t>(value)); }
    // The comma fold runs left to right, so Fold(a, b) equals Fold(a) followed by Fold(b).
    template <class... T> void Fold(T... values) { (FoldOne(values), ...); }

    BrepRead& read_;
    std::unordered_set<int> edges_, vertices_;
    ZEF::UTF8String id_;
    ZEF::UTF16String tag_;
};

} // namespace

// Adds to whatever read already holds and resets nothing, so several bodies can be gathered in one
// BrepRead. Each call starts with empty id sets, so an edge id found in two bodies counts twice.
void ReadBody(const ZEF::IBodyData& body, BrepRead& read) {
    Reader(read).Body(body);
}

} // namespace zefhost
