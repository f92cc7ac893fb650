#pragma once
// Which attribute bits (read-only, hidden, system, archive) a copy gives its target: the
// source's bits that are taken over, the bits every target gets, and the bits a target
// may carry at all. The engine builds the rule from the attribute options as a job
// starts; the copier, its moves and its copies made ahead all apply it the same way.
namespace kv {

struct AttributeRule {
  // The job's three masks, computed as it starts: CopyAttrMask, TargetAttrSet and
  // TargetAttrKeep, in the copier's names.
  int AttrKeepMask = 0xFFFF;  // the source's bits the target takes over
  int AttrSetMask = 0;        // bits every target gets
  int AttrAndMask = 0xFFFF;   // bits a target may keep; the others are cleared last

  // The target's bits for a source with these bits. The default rule copies them unchanged.
  [[nodiscard]] constexpr int Apply(int sourceAttrs) const {
    return ((sourceAttrs & AttrKeepMask) | AttrSetMask) & AttrAndMask;
  }
  bool operator==(const AttributeRule&) const = default;
};

}  // namespace kv
