#pragma once
// The `tulo://` routes. `Link` reads an address from its raw text (pure, any thread, never
// throws): the scheme compared lower-cased, the route as written, the query read item by item.
// `Router` runs a route on the hub and the neighbours; a route that would change settings or
// share the user's data asks first, because any web page or process can open an address.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class Hub;
struct Workspace;
namespace services {
class Watch;
class RecipeRunner;
class Crew;
class Desks;
} // namespace services

struct Link {
    bool ours = false; // the scheme is tulo, in any letter case
    std::string route; // host and path as written, "/" trimmed from both ends
    std::string query; // between "?" and "#", still encoded

    static Link read(std::string_view raw);
    // The first item named exactly `name`, percent-decoded as UTF-8 with "+" kept. Missing when
    // no such item, when it has no "=", or when its value does not decode.
    std::optional<std::string> value(std::string_view name) const;
    static std::optional<std::string> percentDecoded(std::string_view text);
};

class Router {
public:
    struct Deps {
        Hub& hub;
        services::Watch& watch;
        services::RecipeRunner& recipes;
        services::Crew& crew;
        services::Desks& desks;
        std::function<std::optional<Workspace>(const std::string& name)> deskNamed;
    };

    explicit Router(Deps deps);
    // One address, raw as it came; addresses of other schemes are skipped.
    void open(std::string_view raw);

    // The crew client's reading of a code: upper case, letters and digits only.
    static std::string cleanCrewCode(std::string_view code);

private:
    Deps d_;

    void setup(const Link& link);
    void recipe(const Link& link);
    void crew(const Link& link);
    void desk(const Link& link);
};
