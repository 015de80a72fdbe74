// The body's checksum over the surfaces of its faces: every value of every
// kind of surface takes part, so that changing any one changes the key.
#include "zef/zef_api.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace ZEF;

// Values that every fake surface answers from.
struct Values {
    std::uint32_t id = 17;
    // Low and high end of u, then low and high end of v.
    double box[4] = {0.0, 1.0, 0.0, 2.0};
    bool closed = false;
    bool periodic = false;
    // The position of a surface: origin of the plane and centre of cone, sphere and torus. The
    // nurbs patch scales its control points by it.
    double a[3] = {1.0, 2.0, 3.0};
    // The direction: normal of the plane and axis of cone and torus.
    double b[3] = {0.0, 0.0, 1.0};
    // Only the cone reads this, as its major axis.
    double c[3] = {5.0, 0.0, 0.0};
    // Half angle of the cone, radius of the sphere and minor radius of the torus. The field after
    // it serves as the cone's radius ratio and the torus's major radius.
    double r1 = 0.5;
    double r2 = 2.0;
    int degree = 1;
    // The value of the upper two knots in both directions, while the lower two stay at 0.
    double knot = 1.0;
    // The weight of a single control point. Any value other than 1 also makes the patch answer
    // that it is rational.
    double weight = 1.0;
    bool flag = false;
};

// Supplies the answers that all kinds of surface share, so each derived struct adds only its own
// geometry. It stands between the interface and the concrete fake, and hands on a constructor that
// takes the values.
template <class Kind> class Fake : public Kind {
public:
    explicit Fake(const Values& v) : Kind(nullptr), v_(v) {}
    DataReturnCodeEnum DataId(UTF8String& id, UTF16String& tag) const override {
        id = std::to_string(v_.id);
        tag = UTF16String(u"TAG");
        return kDataSuccess;
    }
    DataReturnCodeEnum ParameterRange(ParameterBox& box) const override {
        box = ParameterBox(Interval(v_.box[0], v_.box[1]), Interval(v_.box[2], v_.box[3]));
        return kDataSuccess;
    }
    DataReturnCodeEnum IsClosed(bool& u, bool& v) const override {
        // Both directions get the same answer, so a single flag in the values is enough to change
        // the walk.
        u = v = v_.closed;
        return kDataSuccess;
    }
    DataReturnCodeEnum IsPeriodic(bool& u, bool& v) const override {
        u = v = v_.periodic;
        return kDataSuccess;
    }
    std::uint32_t SurfaceId() const override { return v_.id; }

protected:
    static DataReturnCodeEnum Put(const double (&from)[3], double& x, double& y, double& z) {
        x = from[0];
        y = from[1];
        z = from[2];
        return kDataSuccess;
    }
    // Held by reference and not copied, so the values must outlive the surface.
    const Values& v_;
};

struct Plane : Fake<IPlaneData> {
    using Fake::Fake;
    DataReturnCodeEnum Origin(double& x, double& y, double& z) const override {
        return Put(v_.a, x, y, z);
    }
    DataReturnCodeEnum Normal(double& x, double& y, double& z) const override {
        return Put(v_.b, x, y, z);
    }
};

// Reads all three vectors and both numbers, which makes it the kind with the most values of its
// own.
struct Cone : Fake<IConeData> {
    using Fake::Fake;
    DataReturnCodeEnum Center(double& x, double& y, double& z) const override {
        return Put(v_.a, x, y, z);
    }
    DataReturnCodeEnum Axis(double& x, double& y, double& z) const override {
        return Put(v_.b, x, y, z);
    }
    DataReturnCodeEnum MajorAxis(double& x, double& y, double& z) const override {
        return Put(v_.c, x, y, z);
    }
    DataReturnCodeEnum RadiusRatio(double& r) const override {
        r = v_.r2;
        return kDataSuccess;
    }
    DataReturnCodeEnum HalfAngle(double& a) const override {
        a = v_.r1;
        return kDataSuccess;
    }
};

struct Sphere : Fake<ISphereData> {
    using Fake::Fake;
    DataReturnCodeEnum Radius(double& r) const override {
        r = v_.r1;
        return kDataSuccess;
    }
    DataReturnCodeEnum Center(double& x, double& y, double& z) const override {
        return Put(v_.a, x, y, z);
    }
};

struct Torus : Fake<ITorusData> {
    using Fake::Fake;
    DataReturnCodeEnum Center(double& x, double& y, double& z) const override {
        return Put(v_.a, x, y, z);
    }
    DataReturnCodeEnum Axis(double& x, double& y, double& z) const override {
        return Put(v_.b, x, y, z);
    }
    DataReturnCodeEnum MajorRadius(double& r) const override {
        r = v_.r2;
        return kDataSuccess;
    }
    DataReturnCodeEnum MinorRadius(double& r) const override {
        r = v_.r1;
        return kDataSuccess;
    }
};

// A bilinear patch: 2 by 2 points, knots 0 0 k k in both directions.
struct Nurbs : Fake<INurbsSurfaceData> {
    using Fake::Fake;
    DataReturnCodeEnum UDegree(int& d) const override { return Int(d, v_.degree); }
    DataReturnCodeEnum VDegree(int& d) const override { return Int(d, v_.degree); }
    // A knot vector has as many entries as points plus degree plus one: 2 + 1 + 1 = 4. The counts
    // stay fixed when a test raises the degree, so that case differs in the degree alone.
    DataReturnCodeEnum UKnotCount(int& n) const override { return Int(n, 4); }
    DataReturnCodeEnum VKnotCount(int& n) const override { return Int(n, 4); }
    DataReturnCodeEnum UControlPointCount(int& n) const override { return Int(n, 2); }
    DataReturnCodeEnum VControlPointCount(int& n) const override { return Int(n, 2); }
    DataReturnCodeEnum IsRational(bool& r) const override {
        r = v_.weight != 1.0;
        return kDataSuccess;
    }
    DataReturnCodeEnum UKnot(int i, double& k) const override {
        k = i < 2 ? 0.0 : v_.knot;
        return kDataSuccess;
    }
    DataReturnCodeEnum VKnot(int i, double& k) const override { return UKnot(i, k); }
    DataReturnCodeEnum ControlPoint(int i, int j, double& x, double& y, double& z,
                                    double& w) const override {
        // The grid comes from the indices: with the default 1, 2, 3 the point (0, 0) is the origin
        // and (1, 1) is 1, 2, 6.
        x = i * v_.a[0];
        y = j * v_.a[1];
        z = (i + j) * v_.a[2];
        // Only the last corner carries the weight, so a walk that skipped that point's weight
        // would miss part of the change.
        w = i == 1 && j == 1 ? v_.weight : 1.0;
        return kDataSuccess;
    }
    DataReturnCodeEnum SurfaceForm(std::int64_t& f) const override {
        f = 0;
        return kDataSuccess;
    }
    DataReturnCodeEnum SurfaceFlags(std::int64_t& f) const override {
        f = 0;
        return kDataSuccess;
    }
    static DataReturnCodeEnum Int(int& out, int value) {
        out = value;
        return kDataSuccess;
    }
};

// Neither curve exists, so beyond the shared answers the first flag is the only value that can
// vary.
struct Ruled : Fake<IRuledSurfaceData> {
    using Fake::Fake;
    DataReturnCodeEnum FirstCurve(ICurveData*&) const override { return kDataNoObject; }
    DataReturnCodeEnum SecondCurve(ICurveData*&) const override { return kDataNoObject; }
    bool FirstCurveFlag() const override { return v_.flag; }
    bool SecondCurveFlag() const override { return false; }
};

// One body of one lump, one shell and one face over `surface`.
class OneFaceBody : public IBodyData {
public:
    // The parts are members, each built with the address of its parent as owner, and the links
    // downward are set in the body once all of them exist. Since they are plain pointers into this
    // object, a copy would point at the parts of the original.
    explicit OneFaceBody(std::function<ISurfaceData*()> surface)
        : IBodyData(nullptr), lump_(this), shell_(&lump_), face_(&shell_, std::move(surface)) {
        lump_.shell = &shell_;
        shell_.face = &face_;
    }
    DataReturnCodeEnum LumpCount(int& n) const override {
        n = 1;
        return kDataSuccess;
    }
    DataReturnCodeEnum Lump(int, ILumpData*& lump) const override {
        // The method is const but the interface hands out a non-const pointer, hence the cast. The
        // lump remains a member of the body, so the caller gets no ownership.
        lump = const_cast<LumpData*>(&lump_);
        return kDataSuccess;
    }

private:
    struct FaceData : IFaceData {
        FaceData(const IBaseData* owner, std::function<ISurfaceData*()> s)
            : IFaceData(owner), surface(std::move(s)) {}
        DataReturnCodeEnum Loop(int, ILoopData*&) const override { return kDataNoObject; }
        DataReturnCodeEnum Surface(ISurfaceData*& out) const override {
            // The function is asked on each call, and a null answer is turned into kDataNoObject,
            // which is how a test gets a face without a surface.
            out = surface();
            return out ? kDataSuccess : kDataNoObject;
        }
        bool Sense() const override { return true; }
        DataReturnCodeEnum LoopCount(int& n) const override {
            n = 0;
            return kDataSuccess;
        }
        std::function<ISurfaceData*()> surface;
    };
    struct ShellData : IShellData {
        using IShellData::IShellData;
        DataReturnCodeEnum FaceCount(int& n) const override {
            n = 1;
            return kDataSuccess;
        }
        DataReturnCodeEnum Face(int, IFaceData*& out) const override {
            out = face;
            return kDataSuccess;
        }
        // Set by the body's constructor, as is the shell pointer in the lump. Both are null until
        // then.
        IFaceData* face = nullptr;
    };
    struct LumpData : ILumpData {
        using ILumpData::ILumpData;
        DataReturnCodeEnum ShellCount(int& n) const override {
            n = 1;
            return kDataSuccess;
        }
        DataReturnCodeEnum Shell(int, IShellData*& out) const override {
            out = shell;
            return kDataSuccess;
        }
        IShellData* shell = nullptr;
    };
    // Members are built in the order of declaration, so each parent stands before the part that
    // takes its address.
    LumpData lump_;
    ShellData shell_;
    FaceData face_;
};

// Returns the readable text of the walk and not the hash, so that a failed check can show what was
// walked. The surface is declared before the body, whose function refers to it, and therefore
// outlives it.
template <class Kind> std::string WalkOf(const Values& v) {
    Kind surface(v);
    OneFaceBody body([&]() -> ISurfaceData* { return &surface; });
    return BodyDataChecksum(&body).WalkText();
}

TEST(HostSurfaceWalk, EveryValueOfEveryKindTakesPart) {
    using Walker = std::string (*)(const Values&);
    // A named modification of the values. It has to differ from the default, or the walk would
    // rightly stay the same.
    struct Change {
        const char* what;
        std::function<void(Values&)> change;
    };
    const std::vector<Change> shared = {
        {"surface id", [](Values& v) { v.id = 18; }},
        {"u range", [](Values& v) { v.box[1] = 1.5; }},
        {"v range", [](Values& v) { v.box[2] = -1.0; }},
        {"closed", [](Values& v) { v.closed = true; }},
        {"periodic", [](Values& v) { v.periodic = true; }},
    };
    struct Kind {
        const char* name;
        // Each row gets its own instance of WalkOf, and the plain function pointer lets kinds of
        // different type share one table.
        Walker walk;
        std::vector<Change> own;
    };
    const Kind kinds[] = {
        {"plane",
         WalkOf<Plane>,
         {{"origin", [](Values& v) { v.a[2] = 4.0; }},
          {"normal", [](Values& v) { v.b[0] = 1.0; }}}},
        {"cone",
         WalkOf<Cone>,
         {{"center", [](Values& v) { v.a[0] = 0.0; }},
          {"axis", [](Values& v) { v.b[1] = 1.0; }},
          {"major axis", [](Values& v) { v.c[0] = 6.0; }},
          {"radius ratio", [](Values& v) { v.r2 = 1.0; }},
          {"half angle", [](Values& v) { v.r1 = 0.25; }}}},
        {"sphere",
         WalkOf<Sphere>,
         {{"radius", [](Values& v) { v.r1 = 3.0; }}, {"center", [](Values& v) { v.a[1] = 0.0; }}}},
        {"torus",
         WalkOf<Torus>,
         {{"center", [](Values& v) { v.a[1] = 0.0; }},
          {"axis", [](Values& v) { v.b[2] = -1.0; }},
          {"major radius", [](Values& v) { v.r2 = 3.0; }},
          {"minor radius", [](Values& v) { v.r1 = 0.75; }}}},
        {"nurbs",
         WalkOf<Nurbs>,
         {{"degree", [](Values& v) { v.degree = 2; }},
          {"knot", [](Values& v) { v.knot = 2.0; }},
          {"control point", [](Values& v) { v.a[2] = 9.0; }},
          {"weight", [](Values& v) { v.weight = 0.5; }}}},
        {"ruled", WalkOf<Ruled>, {{"first curve flag", [](Values& v) { v.flag = true; }}}},
    };
    for (const Kind& kind : kinds) {
        const std::string base = kind.walk(Values());
        // Confirms that the walk recognised the kind. Otherwise a surface treated as some other
        // kind could still pass the comparisons below.
        EXPECT_NE(base.find(std::string("surface kind: ") + kind.name), std::string::npos) << base;
        std::vector<Change> changes = shared;
        changes.insert(changes.end(), kind.own.begin(), kind.own.end());
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
            // Every change starts from fresh defaults, so each one has to alter the walk by itself
            // and cannot lean on an earlier one.
            Values changed;
            c.change(changed);
            // An equal text means that the walk never reads the changed value, and a part with
            // that edit would keep its old key.
            EXPECT_NE(kind.walk(changed), base);
        }
    }
}

TEST(HostSurfaceWalk, AFaceWithoutSurfaceGivesOnlyTheAnswer) {
    OneFaceBody body([]() -> ISurfaceData* { return nullptr; });
    const std::string walk = BodyDataChecksum(&body).WalkText();
    // The walk still records what the face answered when asked for its surface, so a missing
    // surface shows in the key, while no line about a kind follows.
    EXPECT_NE(walk.find("surface: 1\n"), std::string::npos) << walk;
    EXPECT_EQ(walk.find("surface kind"), std::string::npos) << walk;
}

// The length of (3, 4, 12) is the root of 9 + 16 + 144 = 169, so 13. For the large vector,
// squaring 3e200 directly would give 9e400, past the largest double of about 1.8e308, and the
// length would come out infinite.
TEST(HostValues, VectorArithmeticAndLength) {
    const Vector v(3.0, 4.0, 12.0);
    EXPECT_DOUBLE_EQ(v.Len(), 13.0);
    // Step by step this is (1, 2, 2), then (3, 6, 6), then (4, 6, 6). All of these are exact in
    // binary, so plain equality is enough.
    EXPECT_EQ(Vector(2.0, 4.0, 4.0) / 2.0 * 3.0 + Vector(1.0, 0.0, 0.0), Vector(4.0, 6.0, 6.0));
    // Components beyond the square root of the largest double keep a length.
    EXPECT_DOUBLE_EQ(Vector(3e200, 4e200, 0.0).Len(), 5e200);
}

} // namespace
