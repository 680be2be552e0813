; The processor's interrupt flag across far calls of the driver: an entry that switches the write
; mode masks interrupts and enables them again, so the caller finds IF set afterwards whatever it
; was before; an entry that leaves the flag alone leaves the caller's as it was. Each check reads
; FLAGS with pushf right after the call.
%include "guest_program.inc"

IF_BIT  equ     0200h

; A far call to entry %1 (its name in entries.inc; no arguments) through the entry table.
%macro  call_entry 1
        les     bx, [table]
        mov     ax, [es:bx + 2*PC98DRV_ENTRY_%1]
        mov     [target], ax
        mov     [target+2], es
        push    ds
        pop     es
        call    far [target]
%endmacro

; IF in FLAGS now must be %1 (0 or IF_BIT), else check %2 fails.
%macro  expect_if 2
        pushf
        pop     ax
        and     ax, IF_BIT
        expect_ax %1, %2
%endmacro

start:
        mov     [init_ptr+2], ax
        mov     bp, BP_MARKER
        cld
        mov     word [pb+PC98DRV_PARAM_CALLER_MAGIC], 0A55Ah     ; the hand-shake, quiet
        push    ds
        mov     ax, pb
        push    ax
        call    far [init_ptr]
        mov     ax, [pb+PC98DRV_PARAM_ENTRY_TABLE]
        mov     [table], ax
        mov     ax, [pb+PC98DRV_PARAM_ENTRY_TABLE+2]
        mov     [table+2], ax

        cli                             ; SetNormalMode with interrupts masked
        call_entry SET_NORMAL_MODE
        expect_if IF_BIT, 1
        cli                             ; SetXorMode
        call_entry SET_XOR_MODE
        expect_if IF_BIT, 2
        cli                             ; SetHighlightXorMode
        call_entry SET_HIGHLIGHT_XOR_MODE
        expect_if IF_BIT, 3
        cli                             ; GetScale touches no flag: still masked
        call_entry GET_SCALE
        expect_if 0, 4
        sti                             ; and with interrupts enabled, still enabled
        call_entry GET_SCALE
        expect_if IF_BIT, 5
        cli                             ; ReleaseBuffers: masked as the caller left it
        call_entry RELEASE_BUFFERS
        expect_if 0, 6
        sti
        mov     word [result], 0
        jmp     finish

data_start:
init_ptr: dw    0, 0
table:  dw      0, 0
target: dw      0, 0
pb:     times 10 db 0
