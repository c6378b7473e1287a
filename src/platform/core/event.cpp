/*
 * Runs a scene binding by finding the component and method by name and passing the argument as
 * JSON text; failures end as logged warnings.
 */
#include "platform/core/event.h"

#include "platform/core/json_read.h"
#include "platform/log/log.h"

namespace eng {

void InvokeBinding(const EventBinding& b, const std::string* dynamicArg) {
  GameObject* go = b.target.get();
  if (!go) return;
  Component* c = go->GetComponentByTypeName(b.component);
  if (!c || !c->type() || !c->type()->invoke) {
    Log::Warning("binding: '" + go->name + "' has no '" + b.component + "'");
    return;
  }
  std::string err;
  // A fixed argument wins over the invoked value, which is passed on just to methods of one
  // parameter.
  const std::string* arg = b.arg ? b.arg.get()
                           : dynamicArg && c->type()->methodArity(b.method) == 1 ? dynamicArg
                                                                                : nullptr;
  if (!InvokeMethod(c, b.method, arg, err))
    Log::Warning("binding " + b.component + "." + b.method + " on '" + go->name + "': " + err);
}

std::string EventArgToJson(bool v) { return v ? "true" : "false"; }
std::string EventArgToJson(int v) { return std::to_string(v); }
std::string EventArgToJson(float v) { return json(v).dump(); }
// dump adds the quotes and escapes a JSON string needs.
std::string EventArgToJson(const std::string& v) { return json(v).dump(); }

}  // namespace eng
