// Editing a model: the model editor, through which new curve items are
// made, and the owners through which new attributes are attached to items.
//
// A model names an edit target (KWModel::ModelEditTarget); the work session
// opens an editor on it (KWSession::OpenModelEditor) and closes it again
// (KWSession::CloseModelEditor). While it is open the editor makes editor
// attributes and, from an attribute and a curve, a new curve item of the
// model: a fresh id (above every id the model's description uses), item
// kind 3, the curve as its owning entity. New items belong to the model
// and live as long as it does; they do not join the model's curve list.
//
// Colours: the work session answers an attribute owner for an item
// (AttributeOwnerFor) and a new colour attribute (NewColorAttribute); the
// attribute's AttachToOwner puts it at the end of the item's colour list
// (AttributeList(1)), and KWModel::AddModelAttribute registers it with the
// model.
#pragma once

#include "granite/detail/iref.h"
#include "granite/items.h"

#include <cstdint>

class KWModel;

// What an editor edits: a model and the kind of edit.
class GRANITE_API KEditTarget : public xobject {
    GRANITE_CLASS(KEditTarget)
public:
    std::int32_t EditKind() const;

private:
    friend class KWModel;
    friend class KWSession;
    KEditTarget() = default;
    granite::detail::iref<KWModel> m_model;
    std::int32_t m_kind = 0;
};

// The values that a new item is made with.
class GRANITE_API KEditorAttribute : public xobject {
    GRANITE_CLASS(KEditorAttribute)
public:
    void SetAttributeCode(std::int32_t code);
    void SetAttributeValue(std::int32_t index, std::int32_t value);

private:
    KEditorAttribute() = default;
    std::int32_t m_code = 0;
    std::int32_t m_value = 0;
};

class GRANITE_API KModelEditor : public xobject {
    GRANITE_CLASS(KModelEditor)
public:
    // A new editor attribute; `argument` is logged and otherwise not used.
    xrchandle<KEditorAttribute> EditorAttributeFactory(std::int32_t argument);
    // A new curve item whose owning entity is `curve` (a KCurve; an item
    // stands for its own entity). Empty for a closed editor, an empty
    // attribute, anything that is not a curve, and when no fresh id is left
    // (the description uses 2147483647).
    xrchandle<KCurve> EditorCreateCurve(const xrchandle<KEditorAttribute>& attribute,
                                        const xrchandle<xobject>& curve);

private:
    friend class KWSession;
    KModelEditor() = default;
    ~KModelEditor() override;
    granite::detail::iref<KWModel> m_model;
    bool m_open = true;
};

// The item to which new attributes are attached.
class GRANITE_API KAttributeOwner : public xobject {
    GRANITE_CLASS(KAttributeOwner)
private:
    friend class KAttribute;
    friend class KWSession;
    KAttributeOwner() = default;
    granite::detail::iref<KItem> m_item;
};
