# The demo game is the sample of the whole script API: while it is played for a few seconds
# (title, a walk that picks flowers, the options dialog, pause), every class the engine
# registers (the list in src/engine/ScriptApi.cpp) is used. A census prepended to the game
# script wraps each class's statics and metatable functions and logs the first use of each.
source "$(dirname "$0")/lib.sh" "$1"
REPO=$(cd "$(dirname "$0")/../.." && pwd)

classes=$(sed -n 's/^ *Register\([A-Za-z]*\)\(Class\|Table\),$/\1/p' "$REPO/src/engine/ScriptApi.cpp")
if grep -qx Bitmap <<<"$classes" && grep -qx Stage <<<"$classes"; then
    pass "the registration list was read: $(echo $classes)"
else
    fail "no class names read from src/engine/ScriptApi.cpp"
fi

{
    echo "local censusClasses = {"
    for class in $classes; do echo "    \"$class\","; done
    echo "}"
    cat <<'EOF'
do
    -- A class is used when one of its statics is called, when one of its boxes is indexed,
    -- assigned to, called or printed, or when a box of it is passed to any wrapped function.
    local log = Game.Loggy
    local write = log.Write -- taken before the wrapping, so the census itself counts nothing
    local seen = {}
    local function Saw(name)
        if name and not seen[name] then
            seen[name] = true
            write(log, 1, "class used: " .. name .. "\n")
        end
    end
    local function SawArguments(...)
        for index = 1, select("#", ...) do
            local value = select(index, ...)
            if type(value) == "userdata" then
                local meta = getmetatable(value)
                if type(meta) == "table" then Saw(rawget(meta, "__name")) end
            end
        end
    end
    local function Wrap(name, f)
        return function(...)
            Saw(name)
            SawArguments(...)
            return f(...)
        end
    end
    local registry = debug.getregistry()
    for _, name in ipairs(censusClasses) do
        local statics = rawget(_G, name)
        if type(statics) == "table" then
            for key, f in pairs(statics) do
                if type(f) == "function" then statics[key] = Wrap(name, f) end
            end
        end
        local meta = registry[name]
        if type(meta) == "table" then
            local wrapped = {}
            for key, f in pairs(meta) do
                if key ~= "__gc" and type(f) == "function" then wrapped[key] = Wrap(name, f) end
            end
            if type(meta.__index) == "table" then
                local index = meta.__index
                wrapped.__index = function(box, key) Saw(name) return index[key] end
            end
            for key, f in pairs(wrapped) do meta[key] = f end
        end
    end
end
EOF
    # The driver waits until the game saw P let go between the pause and the resume.
    key_watch_lua P
    cat "$SOURCE_GAME_DIR/Content/Lua/Game/Game.lua"
} > "$GAME/Content/Lua/Game/Game.lua"

# Every key is held until the script log shows what it did, so a busy machine that runs few
# frames meanwhile still sees each press; the waits end early, their bounds only stop a broken run.
cat > "$WORK/drive.sh" <<EOS2
"$GAME/tovik" --quit-after 90 > "$WORK/stdout.txt" 2>&1 & pid=\$!
source "$WORK/waits.sh"
if focus_game; then
    await "Title screen up"
    hold_until Return "Title screen closed"
    hold_until Right "Flower picked"
    hold_until F2 "Options menu open"
    hold_until o "Options menu closed"
    hold_until p "^Paused"
    await "^P seen up" Debug.log
    hold_until p "^Resumed"
    hold_until_exit Escape
fi
wait \$pid
echo \$? > "$WORK/exit-code"
EOS2
PATH="$WORK/bin:$PATH" timeout 110 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" || true
EXIT=$(cat "$WORK/exit-code" 2>/dev/null || echo 99)
expect_exit 0
expect_lines_in_order Script.log "Title screen closed" "Flower picked: *" "Options menu open" "Paused" "Resumed"

missing=""
for class in $classes; do
    grep -qx "class used: $class" "$GAME/Logs/Debug.log" || missing="$missing $class"
done
if [ -z "$missing" ]; then
    pass "the demo used every registered class"
else
    fail "classes the demo did not use:$missing"
fi

finish
