; OPTSCAN.COM: runs the option scan of the GLANCE program in PIC.COM over every line of
; CASES.TXT and writes RESULT.TXT, one line per case: the mode code and the port as two
; hexadecimal digits each and 0 or 1 for a command line error ("12 00 0"). The scan is reached
; through the far entry whose offset the image keeps behind its first jump.
        org 100h
        cpu 8086

        cld
        mov bx, 1000h
        mov ah, 4Ah
        int 21h
        jc fail
        mov bx, 1000h                   ; a 64 KB segment for the viewer
        mov ah, 48h
        int 21h
        jc fail
        mov [viewer + 2], ax
        mov es, ax

        mov dx, picName
        call openRead
        jc fail
        push ds
        mov ax, es
        mov ds, ax
        mov dx, 100h
        mov cx, 8000h
        mov ah, 3Fh
        int 21h
        pop ds
        jc fail
        mov ah, 3Eh
        int 21h
        cmp word [es:105h], 'GL'
        jne fail
        mov ax, [es:103h]
        mov [viewer], ax
        push ds
        pop es

        mov dx, casesName
        call openRead
        jc fail
        mov dx, cases
        mov cx, 4000h
        mov ah, 3Fh
        int 21h
        jc fail
        mov [casesEnd], ax
        add word [casesEnd], cases
        mov ah, 3Eh
        int 21h

        mov di, result
        mov si, cases
.case:
        cmp si, [casesEnd]
        jae .written
        mov bx, si                      ; the line: up to LF, without a CR
.end:
        cmp si, [casesEnd]
        jae .line
        cmp byte [si], 0Ah
        je .line
        inc si
        jmp .end
.line:
        mov cx, si
        sub cx, bx
        jcxz .scan
        cmp byte [si - 1], 0Dh
        jne .scan
        dec cx
.scan:
        inc si                          ; past the LF
        push si
        push di
        mov di, bx
        call far [viewer]
        pop di
        pop si
        push ax
        call hexByte
        mov al, ' '
        stosb
        pop ax
        mov al, ah
        call hexByte
        mov al, ' '
        stosb
        mov al, '0'
        add al, bl
        stosb
        mov ax, 0A0Dh
        stosw
        jmp .case
.written:
        mov dx, resultName
        xor cx, cx
        mov ah, 3Ch
        int 21h
        jc fail
        mov bx, ax
        mov cx, di
        sub cx, result
        mov dx, result
        mov ah, 40h
        int 21h
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h

fail:
        mov ax, 4C01h
        int 21h

openRead:
        mov ax, 3D00h
        int 21h
        mov bx, ax
        ret

; AL as two hexadecimal digits at DI.
hexByte:
        push ax
        mov cl, 4
        shr al, cl
        call .digit
        pop ax
        and al, 0Fh
.digit:
        add al, '0'
        cmp al, '9'
        jbe .store
        add al, 'A' - '9' - 1
.store:
        stosb
        ret

picName         db 'PIC.COM', 0
casesName       db 'CASES.TXT', 0
resultName      db 'RESULT.TXT', 0
viewer          dw 0, 0
casesEnd        dw 0
cases           equ 1000h
result          equ 5000h
