// The object model: class identity, casts, reference counts, handles and
// thrown errors.
#include "fixture.h"

#include <vector>

namespace {

// Checks the two things that other code leans on when it uses these objects: which classes an
// object answers to, and who owns each reference. Objects come from retrieved model files, from
// KGetSession or from the gstub makers. The tests pass them through casts and handles and read
// gstub::RefCount and GetCounters to see the effect. An adopted pointer brings its reference
// along, while an attached one gains a new reference, and the expected counts follow from that
// difference.
class ObjectTest : public GraniteTest {};

TEST_F(ObjectTest, ClassIdentityFollowsTheBaseChain) {
    write("p.prt", "#UGC:2 PART");
    write("a.asm", "#UGC:2 ASSEMBLY");
    // cast answers a plain pointer into the session that the temporary handle holds, so attach
    // must take its own reference before this statement ends.
    xrchandle<KWSession> ws = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
    ASSERT_TRUE(ws);
    xrchandle<KWModel> part = ws->RetrieveModel(path("p.prt"), false, {}, {}, {});
    xrchandle<KWModel> assembly = ws->RetrieveModel(path("a.asm"), false, {}, {}, {});
    // MakeKernelError returns an error whose count is already 1; attach would raise it to 2 and
    // leave one reference over.
    xrchandle<KXKernelError> kernel = xrchandle<KXKernelError>::adopt(gstub::MakeKernelError(1));
    xrchandle<KXToolkitError> other = xrchandle<KXToolkitError>::adopt(gstub::MakeToolkitError());
    ASSERT_TRUE(part && assembly);

    struct Case {
        xobject* object;
        const xrtti* rtti;
        bool kind;
    };
    const Case cases[] = {
        {part.get(), KWModel::getClassRtti(), true},
        {part.get(), KPartModel::getClassRtti(), true},
        {part.get(), KAssembly::getClassRtti(), false},
        {assembly.get(), KAssembly::getClassRtti(), true},
        {assembly.get(), KProEAssembly::getClassRtti(), true},
        {assembly.get(), KPartModel::getClassRtti(), false},
        {assembly.get(), xobject::getClassRtti(), true},
        {kernel.get(), xthrowable::getClassRtti(), true},
        {kernel.get(), KXToolkitError::getClassRtti(), false},
        {other.get(), KXKernelError::getClassRtti(), false},
        {other.get(), xthrowable::getClassRtti(), true},
        {part.get(), nullptr, false},
    };
    for (const Case& c : cases) {
        // The last case has a null rtti, which isKindOf must answer with false, so the trace text
        // tests it before reading the name.
        SCOPED_TRACE(std::string(c.object->getRtti()->name) + " kind of " +
                     (c.rtti ? c.rtti->name : "null"));
        EXPECT_EQ(c.object->isKindOf(c.rtti), c.kind);
    }

    EXPECT_EQ(KProEAssembly::cast(assembly), assembly.get());
    EXPECT_EQ(KAssembly::cast(part), nullptr);
    EXPECT_EQ(KXKernelError::cast(other.get()), nullptr);
    EXPECT_EQ(KXKernelError::cast(static_cast<xobject*>(nullptr)), nullptr);
    EXPECT_STREQ(assembly->getRtti()->name, "KProEAssembly");
    EXPECT_TRUE(xrchandle_cast<KAssembly>(assembly));
    EXPECT_FALSE(xrchandle_cast<KAssembly>(part));
}

TEST_F(ObjectTest, HandlesCountReferences) {
    xrchandle<KSession> a = KGetSession();
    xobject* session = a.get();
    // Read while a holds its reference, so the later checks are relative: base + 1 means one more
    // handle, whatever the toolkit keeps for itself.
    const std::int32_t base = gstub::RefCount(session); // the caller's and the toolkit's own
    EXPECT_EQ(gstub::GetCounters().callerReferences, 1);

    xrchandle<KSession> copy = a; // attaches
    EXPECT_EQ(gstub::RefCount(session), base + 1);
    xrchandle<KSession> moved = std::move(copy); // takes over
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(gstub::RefCount(session), base + 1);

    xrchandle<xobject> widened = moved; // converting copy attaches
    EXPECT_EQ(gstub::RefCount(session), base + 2);
    widened = nullptr;
    EXPECT_EQ(gstub::RefCount(session), base + 1);

    moved.release();
    EXPECT_TRUE(moved.isNull());
    moved.release(); // a second release does nothing
    EXPECT_EQ(gstub::RefCount(session), base);

    // detach empties the handle without lowering the count, and adopt takes that reference over,
    // so the count stays at base. attach on the same pointer then adds one.
    KSession* raw = a.detach();
    xrchandle<KSession> adopted = xrchandle<KSession>::adopt(raw);
    EXPECT_EQ(gstub::RefCount(session), base);
    xrchandle<KSession> attached = xrchandle<KSession>::attach(raw);
    EXPECT_EQ(gstub::RefCount(session), base + 1);
    EXPECT_TRUE(attached == adopted);
    // Only adopted and attached still hold the session; the other handles have been emptied by
    // now.
    EXPECT_EQ(gstub::GetCounters().callerReferences, 2);
}

TEST_F(ObjectTest, LastReleaseDestroysAndStaleReleasesAreCounted) {
    m_expectBalanced = false;
    KXKernelError* error = gstub::MakeKernelError(7);
    EXPECT_EQ(gstub::RefCount(error), 1);
    EXPECT_EQ(gstub::GetCounters().liveObjects, 1);
    xrcunirelease(error);
    EXPECT_EQ(gstub::RefCount(error), -1);
    EXPECT_EQ(gstub::GetCounters().liveObjects, 0);

    xrcrelease(error); // already dead: counted, memory untouched
    xrcattach(error);
    EXPECT_EQ(gstub::GetCounters().badReleases, 1);
    EXPECT_EQ(gstub::GetCounters().badAttaches, 1);

    // An over-release never takes the toolkit's own reference.
    xrchandle<KSession> session = KGetSession();
    KSession* raw = session.get();
    session.release();
    // session has given back the caller's only reference, so this release is one too many:
    // badReleases goes from 1 to 2 and the count stays above 0.
    xrcrelease(raw);
    EXPECT_EQ(gstub::GetCounters().badReleases, 2);
    EXPECT_GT(gstub::RefCount(raw), 0);
    EXPECT_TRUE(KGetSession().get() == raw);
}

TEST_F(ObjectTest, NonRefCountableErrorsIgnoreCountingUntilReset) {
    KXToolkitError* error = gstub::MakeToolkitError(false);
    EXPECT_FALSE(error->isRefCountable());
    // One attach against two releases would be out of balance for a counted error; here the count
    // stays 0 and no bad release is booked.
    xrcuniattach(error);
    xrcunirelease(error);
    xrcunirelease(error);
    EXPECT_EQ(gstub::RefCount(error), 0);
    EXPECT_EQ(gstub::GetCounters().liveUncounted, 1);
    EXPECT_EQ(gstub::GetCounters().badReleases, 0);
    EXPECT_EQ(gstub::GetCounters().liveObjects, 0);
    // The fixture's Reset frees it.
}

TEST_F(ObjectTest, ThrownErrorsCarryTheCatchersReference) {
    gstub::FailWithKernelError("KGetSession", 10059);
    try {
        KGetSession();
        FAIL() << "no error thrown";
    } catch (xthrowable* e) {
        ASSERT_NE(KXKernelError::cast(e), nullptr);
        EXPECT_EQ(KXKernelError::cast(e)->ErrorNumber(), 10059);
        EXPECT_EQ(gstub::RefCount(e), 1);
        // Passed on with xthrow, the reference travels along.
        try {
            xthrow(e);
        } catch (xthrowable* again) {
            EXPECT_EQ(again, e);
            // adopt takes the one reference that came with the throw and drops it when this block
            // ends, so e must not be used after the inner catch.
            xrchandle<KXKernelError> held =
                xrchandle<KXKernelError>::adopt(KXKernelError::cast(again));
        }
    }
    EXPECT_EQ(gstub::GetCounters().faultsRaised, 1);
}

} // namespace
